#include "app/ScriptRunner.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <ostream>
#include <sstream>

#include <fmt/format.h>

#include "app/GameRuntime.h"
#include "app/PrefValue.h"
#include "app/FieldProbe.h"
#include "app/SceneDump.h"
#include "frontend/DateTimeExtension.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/prefs/PrefStore.h"
#include "platform/sdk/Network.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/Autopilot.h"

namespace app {

using ds::Error;
using ds::Status;

namespace {

constexpr double kFramesPerSecond = 60.0;

Error scriptError(std::string message) { return Error{std::move(message)}; }

Status needWords(const std::vector<std::string>& words, std::size_t count, std::string_view usage) {
    if (words.size() != count) return scriptError(fmt::format("usage: {}", usage));
    return ds::okStatus();
}

std::string quoteIfNeeded(const std::string& text) {
    return text.find_first_of(" \t\"") != std::string::npos || text.empty() ? fmt::format("\"{}\"", text) : text;
}

ds::Result<ds::ScriptValue> parseArgument(const std::string& word, bool quoted) {
    if (quoted) return ds::ScriptValue{word};
    if (word == "true") return ds::ScriptValue{true};
    if (word == "false") return ds::ScriptValue{false};
    if (auto i = parseInt(word)) return ds::ScriptValue{*i};
    if (auto d = parseNumber(word)) return ds::ScriptValue{*d};
    return ds::ScriptValue{word};
}

}  // namespace

// --- Line splitting --------------------------------------------------------------------------------

ds::Result<std::vector<std::pair<std::string, bool>>> splitScriptLine(std::string_view line) {
    std::vector<std::pair<std::string, bool>> words;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#') break;
        if (c == '"') {
            std::string word;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    word.push_back(line[i++]);
                    continue;
                }
                word.push_back(d);
            }
            if (!closed) return scriptError("unterminated quoted value");
            words.emplace_back(std::move(word), true);
            continue;
        }
        std::string word;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word.push_back(line[i++]);
        words.emplace_back(std::move(word), false);
    }
    return words;
}

// --- Runner ----------------------------------------------------------------------------------------

ScriptRunner::ScriptRunner(GameRuntime& runtime, std::ostream& out, std::ostream& err)
    : m_runtime(runtime), m_out(out), m_err(err) {}

int ScriptRunner::runFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        m_err << fmt::format("{}: cannot read the script\n", file.string());
        return kScriptError;
    }
    std::stringstream text;
    text << in.rdbuf();
    return runText(text.str(), file.string());
}

int ScriptRunner::runText(std::string_view text, std::string_view fileName) {
    m_logMark = ds::Log::mark();
    m_failures = 0;
    int number = 0;
    std::size_t start = 0;
    while (start <= text.size() && !m_stopped) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view raw = text.substr(start, end - start);
        start = end + 1;
        ++number;
        auto split = splitScriptLine(raw);
        if (!split.ok()) {
            m_err << fmt::format("{}:{}: script error: {}\n", fileName, number, split.error().message);
            return kScriptError;
        }
        if (split.value().empty()) {
            if (end == text.size()) break;
            continue;
        }
        Line line;
        line.fileName = std::string(fileName);
        line.number = number;
        for (auto& [word, quoted] : split.value()) {
            line.words.push_back(std::move(word));
            line.quoted.push_back(quoted);
        }
        const Status status = runLine(line);
        if (!status.ok()) {
            m_err << fmt::format("{}:{}: script error: {}\n", fileName, number, status.error().message);
            return kScriptError;
        }
        // A scene whose settings were refused runs on defaults nobody chose: stop, as race and play do.
        if (const std::string& refused = m_runtime.dataRefusal(); !refused.empty()) {
            m_err << fmt::format("{}:{}: refused data: {}\n", fileName, number, refused);
            return kScriptError;
        }
        if (end == text.size()) break;
    }
    return m_failures > 0 ? kExpectationFailed : kAllHeld;
}

void ScriptRunner::fail(const Line& line, std::string_view expected, std::string_view got) {
    ++m_failures;
    m_err << fmt::format("{}:{}: expected {} got {}\n", line.fileName, line.number, expected, got);
}

void ScriptRunner::runFrames(std::int64_t count) {
    for (std::int64_t i = 0; i < count && !m_stopped; ++i) {
        if (m_stopRequested != nullptr && m_stopRequested()) {
            m_stopped = true;
            return;
        }
        m_runtime.runFrame();
    }
}

Status ScriptRunner::runLine(const Line& line) {
    const std::string& command = line.words.front();
    if (command == "set") return cmdSet(line);
    if (command == "delete-all") {
        if (auto s = needWords(line.words, 1, "delete-all"); !s.ok()) return s;
        m_runtime.prefs().deleteAll();
        return ds::okStatus();
    }
    if (command == "load") return cmdLoad(line);
    if (command == "frames" || command == "seconds") {
        if (auto s = needWords(line.words, 2, command + " COUNT"); !s.ok()) return s;
        if (command == "frames") {
            const auto frames = parseInt(line.words[1]);
            if (!frames || *frames < 0) return scriptError(fmt::format("'{}' is not a frame count", line.words[1]));
            runFrames(*frames);
        } else {
            const auto seconds = parseNumber(line.words[1]);
            if (!seconds || *seconds < 0) return scriptError(fmt::format("'{}' is not a duration", line.words[1]));
            runFrames(std::llround(*seconds * kFramesPerSecond));
        }
        return ds::okStatus();
    }
    if (command == "call") return cmdCall(line);
    if (command == "key") return cmdKey(line);
    if (command == "press") return cmdPress(line);
    if (command == "slide") return cmdSlide(line);
    if (command == "type") return cmdType(line);
    if (command == "mouse") return cmdMouse(line);
    if (command == "wheel") return cmdWheel(line);
    if (command == "clock") return cmdClock(line);
    if (command == "network") return cmdNetwork(line);
    if (command == "autopilot") return cmdAutopilot(line);
    if (command == "expect") return cmdExpect(line);
    if (command == "until") return cmdUntil(line);
    if (command == "dump") return cmdDump(line);
    return scriptError(fmt::format("unknown command '{}'", command));
}

Status ScriptRunner::cmdSet(const Line& line) {
    if (auto s = needWords(line.words, 4, "set KEY int|float|text VALUE"); !s.ok()) return s;
    auto value = parsePrefValue(line.words[2], line.words[3]);
    if (!value.ok()) return value.error();
    storePrefValue(m_runtime.prefs(), line.words[1], value.value());
    return ds::okStatus();
}

Status ScriptRunner::cmdLoad(const Line& line) {
    if (auto s = needWords(line.words, 2, "load SCENE"); !s.ok()) return s;
    ds::Engine& engine = m_runtime.engine();
    const std::string& scene = line.words[1];
    const auto index = line.quoted[1] ? std::nullopt : parseInt(scene);
    const bool requested = index ? engine.loadScene(static_cast<int>(*index)) : engine.loadScene(scene);
    if (!requested) return scriptError(fmt::format("no scene '{}' in the build", scene));
    // The frame that performs the load, then the one that starts the new scene's components.
    runFrames(1);
    while (engine.sceneLoadPending() && !m_stopped) runFrames(1);
    runFrames(1);
    return ds::okStatus();
}

Status ScriptRunner::cmdCall(const Line& line) {
    if (line.words.size() < 2) return scriptError("usage: call TYPE.OPERATION [ARG...]");
    const std::string& target = line.words[1];
    const std::size_t dot = target.find('.');
    if (dot == std::string::npos) return scriptError(fmt::format("'{}' is not TYPE.OPERATION", target));
    const std::string typeName = target.substr(0, dot);
    const std::string operationName = target.substr(dot + 1);
    const ds::TypeInfo* type = ds::TypeRegistry::find(typeName);
    if (type == nullptr) return scriptError(fmt::format("unknown type '{}'", typeName));
    const ds::OperationInfo* operation = type->findOperation(operationName);
    if (operation == nullptr) return scriptError(fmt::format("{} has no operation '{}'", typeName, operationName));
    const std::vector<ds::Component*> found = m_runtime.engine().findComponents(*type);
    if (found.size() != 1) {
        return scriptError(found.empty() ? fmt::format("no active {} to call", typeName)
                                         : fmt::format("{} active {} components; call needs one", found.size(), typeName));
    }
    std::vector<ds::ScriptValue> arguments;
    for (std::size_t i = 2; i < line.words.size(); ++i) {
        auto argument = parseArgument(line.words[i], line.quoted[i]);
        if (!argument.ok()) return argument.error();
        arguments.push_back(std::move(argument.value()));
    }
    auto result = operation->invoke(*found.front(), arguments);
    if (!result.ok()) return scriptError(fmt::format("{}: {}", target, result.error().message));
    return ds::okStatus();
}

Status ScriptRunner::cmdKey(const Line& line) {
    if (auto s = needWords(line.words, 2, "key KEY"); !s.ok()) return s;
    const auto key = ds::keyFromName(line.words[1]);
    if (!key) return scriptError(fmt::format("unknown key '{}'", line.words[1]));
    m_runtime.input().queueKey(*key, true);
    runFrames(1);
    m_runtime.input().queueKey(*key, false);
    runFrames(1);
    return ds::okStatus();
}

namespace {
/// The active object named `name`; nullptr when only inactive ones exist; an error when none does.
ds::Result<ds::SceneObject*> findNamedObject(const ds::Engine& engine, const std::string& name) {
    if (ds::SceneObject* active = engine.findActiveObject(name)) return active;
    for (ds::SceneObject* o : engine.allObjects()) {
        if (o->name() == name && !o->isDestroying()) return static_cast<ds::SceneObject*>(nullptr);
    }
    return scriptError(fmt::format("no object named '{}' in the scene", name));
}

template <class T>
ds::Result<T*> findControl(const ds::Engine& engine, const std::string& name, std::string_view what) {
    auto object = findNamedObject(engine, name);
    if (!object.ok()) return object.error();
    if (object.value() == nullptr) return static_cast<T*>(nullptr);
    T* control = object.value()->getComponent<T>();
    if (control == nullptr) return scriptError(fmt::format("object '{}' has no {}", name, what));
    return control;
}
}  // namespace

Status ScriptRunner::cmdPress(const Line& line) {
    if (auto s = needWords(line.words, 2, "press OBJECT"); !s.ok()) return s;
    auto button = findControl<ds::Button>(m_runtime.engine(), line.words[1], "button");
    if (!button.ok()) return button.error();
    // An inactive button ignores the click; the frame still runs.
    if (button.value() != nullptr) m_runtime.ui().queueClick(*button.value());
    runFrames(1);
    return ds::okStatus();
}

Status ScriptRunner::cmdSlide(const Line& line) {
    if (auto s = needWords(line.words, 3, "slide OBJECT VALUE"); !s.ok()) return s;
    const auto value = parseNumber(line.words[2]);
    if (!value) return scriptError(fmt::format("'{}' is not a number", line.words[2]));
    auto slider = findControl<ds::Slider>(m_runtime.engine(), line.words[1], "slider");
    if (!slider.ok()) return slider.error();
    if (ds::Slider* s = slider.value(); s != nullptr && s->isActiveAndEnabled() && s->interactable) {
        s->slideTo(static_cast<float>(*value));
    }
    runFrames(1);
    return ds::okStatus();
}

Status ScriptRunner::cmdType(const Line& line) {
    if (auto s = needWords(line.words, 3, "type OBJECT TEXT"); !s.ok()) return s;
    auto field = findControl<ds::InputField>(m_runtime.engine(), line.words[1], "input field");
    if (!field.ok()) return field.error();
    if (ds::InputField* f = field.value(); f != nullptr && f->isActiveAndEnabled() && f->interactable) {
        f->typeText(line.words[2]);
    }
    runFrames(1);
    return ds::okStatus();
}

Status ScriptRunner::cmdMouse(const Line& line) {
    if (auto s = needWords(line.words, 5, "mouse left|right|none DX DY FRAMES"); !s.ok()) return s;
    std::optional<ds::MouseButton> button;
    if (line.words[1] == "left") {
        button = ds::MouseButton::Left;
    } else if (line.words[1] == "right") {
        button = ds::MouseButton::Right;
    } else if (line.words[1] != "none") {
        return scriptError(fmt::format("unknown mouse button '{}' (left, right or none)", line.words[1]));
    }
    const auto dx = parseNumber(line.words[2]);
    const auto dy = parseNumber(line.words[3]);
    const auto frames = parseInt(line.words[4]);
    if (!dx || !dy) return scriptError("DX and DY must be numbers of pixels");
    if (!frames || *frames < 1) return scriptError(fmt::format("'{}' is not a frame count of 1 or more", line.words[4]));
    ds::Input& input = m_runtime.input();
    if (button) input.queueMouseButton(*button, true);
    for (std::int64_t i = 0; i < *frames && !m_stopped; ++i) {
        m_pointer += ds::Vec2(static_cast<float>(*dx), static_cast<float>(*dy));
        input.queueMousePosition(m_pointer);
        runFrames(1);
    }
    // Released as the next frame begins: held for exactly the frames asked for.
    if (button) input.queueMouseButton(*button, false);
    return ds::okStatus();
}

Status ScriptRunner::cmdWheel(const Line& line) {
    if (auto s = needWords(line.words, 2, "wheel NOTCHES"); !s.ok()) return s;
    const auto notches = parseNumber(line.words[1]);
    if (!notches) return scriptError(fmt::format("'{}' is not a number of notches", line.words[1]));
    m_runtime.input().queueWheel(static_cast<float>(*notches));
    runFrames(1);
    return ds::okStatus();
}

Status ScriptRunner::cmdClock(const Line& line) {
    if (auto s = needWords(line.words, 2, "clock +SECONDS"); !s.ok()) return s;
    const auto seconds = parseNumber(line.words[1]);
    if (!seconds || *seconds < 0) {
        return scriptError(fmt::format("'{}' is not a forward move in seconds", line.words[1]));
    }
    if (!m_runtime.engine().clock().moveForward(*seconds)) {
        return scriptError(fmt::format("'{}' would move the clock past {} (the latest time it holds)", line.words[1],
                                       game::DateTimeExtension::format(ds::DeviceClock::latest())));
    }
    return ds::okStatus();
}

Status ScriptRunner::cmdNetwork(const Line& line) {
    if (auto s = needWords(line.words, 2, "network reachable|none"); !s.ok()) return s;
    const auto reachability = ds::Network::parse(line.words[1]);
    if (!reachability) return scriptError(fmt::format("'{}' is neither reachable nor none", line.words[1]));
    ds::Network::setReachability(*reachability);
    return ds::okStatus();
}

Status ScriptRunner::cmdAutopilot(const Line& line) {
    if (auto s = needWords(line.words, 2, "autopilot on|off"); !s.ok()) return s;
    if (line.words[1] != "on" && line.words[1] != "off") {
        return scriptError(fmt::format("'{}' is neither on nor off", line.words[1]));
    }
    // The player's car carries the autopilot; the computer cars drive themselves.
    const auto drivers = m_runtime.engine().findObjectsOfType<ds::Autopilot>({.includeDisabled = true});
    if (drivers.empty()) return scriptError("no player's car with an autopilot in this scene");
    for (ds::Autopilot* driver : drivers) driver->setEngaged(line.words[1] == "on");
    return ds::okStatus();
}

Status ScriptRunner::cmdExpect(const Line& line) {
    if (line.words.size() < 2) return scriptError("usage: expect pref|nopref|field|scene|log ...");
    const std::string& what = line.words[1];
    if (what == "pref") {
        if (auto s = needWords(line.words, 4, "expect pref KEY VALUE"); !s.ok()) return s;
        const std::string& key = line.words[2];
        const std::string& expected = line.words[3];
        const ds::PrefStore& store = m_runtime.prefs();
        const auto kind = store.kindOf(key);
        const std::string wanted = fmt::format("pref {} = {}", key, quoteIfNeeded(expected));
        if (!kind) {
            fail(line, wanted, "no entry");
            return ds::okStatus();
        }
        bool held = false;
        std::string got;
        switch (*kind) {
        case ds::PrefKind::Int: {
            const std::int32_t value = store.getInt(key);
            got = fmt::format("{} (int)", value);
            const auto number = parseInt(expected);
            held = number && *number == value;
            break;
        }
        case ds::PrefKind::Float: {
            const float value = store.getFloat(key);
            got = fmt::format("{} (float)", value);
            const auto number = parseNumber(expected);
            held = number && std::abs(*number - static_cast<double>(value)) <= kNumberTolerance;
            break;
        }
        case ds::PrefKind::Text: {
            const std::string value = store.getString(key);
            got = fmt::format("\"{}\" (text)", value);
            held = value == expected;
            break;
        }
        }
        if (!held) fail(line, wanted, got);
        return ds::okStatus();
    }
    if (what == "nopref") {
        if (auto s = needWords(line.words, 3, "expect nopref KEY"); !s.ok()) return s;
        const ds::PrefStore& store = m_runtime.prefs();
        if (const auto kind = store.kindOf(line.words[2])) {
            ds::PrefEntry entry;
            for (const ds::PrefEntry& e : store.entries()) {
                if (e.key == line.words[2]) entry = e;
            }
            fail(line, fmt::format("no pref {}", line.words[2]),
                 fmt::format("{} ({})", formatPrefEntry(entry), prefKindName(*kind)));
        }
        return ds::okStatus();
    }
    if (what == "field") {
        if (auto s = needWords(line.words, 4, "expect field TYPE.FIELD VALUE"); !s.ok()) return s;
        auto path = parseFieldPath(line.words[2]);
        if (!path.ok()) return path.error();
        const Probe probe = probeField(m_runtime.engine(), path.value());
        if (probe.scriptError) return scriptError(probe.problem);
        const std::string wanted = fmt::format("{} = {}", line.words[2], quoteIfNeeded(line.words[3]));
        if (!probe.found) {
            fail(line, wanted, probe.problem);
        } else if (!readingMatches(probe.reading, line.words[3])) {
            fail(line, wanted, quoteIfNeeded(readingAsWritten(probe.reading)));
        }
        return ds::okStatus();
    }
    if (what == "scene") {
        if (auto s = needWords(line.words, 3, "expect scene SCENE"); !s.ok()) return s;
        const ds::Scene& scene = m_runtime.engine().activeScene();
        const std::string& expected = line.words[2];
        const auto index = line.quoted[2] ? std::nullopt : parseInt(expected);
        const bool held = index ? *index == scene.buildIndex() : expected == scene.name();
        if (!held) {
            fail(line, fmt::format("scene {}", quoteIfNeeded(expected)),
                 fmt::format("\"{}\" ({})", scene.name(), scene.buildIndex()));
        }
        return ds::okStatus();
    }
    if (what == "log") {
        if (auto s = needWords(line.words, 3, "expect log TEXT"); !s.ok()) return s;
        if (!ds::Log::containsSince(m_logMark, line.words[2])) {
            fail(line, fmt::format("a log line containing {}", quoteIfNeeded(line.words[2])), "none");
        }
        return ds::okStatus();
    }
    return scriptError(fmt::format("unknown expectation '{}' (pref, nopref, field, scene or log)", what));
}

Status ScriptRunner::cmdUntil(const Line& line) {
    if (auto s = needWords(line.words, 4, "until TYPE.FIELD VALUE SECONDS"); !s.ok()) return s;
    auto path = parseFieldPath(line.words[1]);
    if (!path.ok()) return path.error();
    const auto seconds = parseNumber(line.words[3]);
    if (!seconds || *seconds < 0) return scriptError(fmt::format("'{}' is not a duration", line.words[3]));
    const std::int64_t limit = std::llround(*seconds * kFramesPerSecond);
    Probe probe;
    for (std::int64_t frame = 0;; ++frame) {
        probe = probeField(m_runtime.engine(), path.value());
        if (probe.scriptError) return scriptError(probe.problem);
        if (probe.found && readingMatches(probe.reading, line.words[2])) return ds::okStatus();
        if (frame >= limit || m_stopped) break;
        runFrames(1);
    }
    fail(line, fmt::format("{} = {} within {} s", line.words[1], quoteIfNeeded(line.words[2]), line.words[3]),
         probe.found ? quoteIfNeeded(readingAsWritten(probe.reading)) : probe.problem);
    return ds::okStatus();
}

Status ScriptRunner::cmdDump(const Line& line) {
    if (auto s = needWords(line.words, 1, "dump"); !s.ok()) return s;
    dumpScene(m_runtime.engine(), m_out);
    m_out.flush();  // a reader at the other end of a pipe sees it now, not at exit
    return ds::okStatus();
}

}  // namespace app
