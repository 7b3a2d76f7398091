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
#include "platform/core/DeviceClock.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/prefs/PrefStore.h"
#include "platform/sdk/Network.h"
#include "platform/sdk/OfflineAdService.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiGeometry.h"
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

/// `=`, `<`, `<=`, `>`, `>=` between a reading and a value.
enum class Compare { Equal, Less, LessOrEqual, Greater, GreaterOrEqual };

std::optional<Compare> parseCompare(std::string_view word) {
    if (word == "=") return Compare::Equal;
    if (word == "<") return Compare::Less;
    if (word == "<=") return Compare::LessOrEqual;
    if (word == ">") return Compare::Greater;
    if (word == ">=") return Compare::GreaterOrEqual;
    return std::nullopt;
}

const char* compareText(Compare op) {
    switch (op) {
    case Compare::Equal: return "=";
    case Compare::Less: return "<";
    case Compare::LessOrEqual: return "<=";
    case Compare::Greater: return ">";
    case Compare::GreaterOrEqual: return ">=";
    }
    return "=";
}

/// Numbers within the script tolerance count as equal, so `>= 30` holds for 29.99999.
bool compareNumbers(double got, Compare op, double wanted) {
    const bool equal = std::abs(got - wanted) <= kNumberTolerance;
    switch (op) {
    case Compare::Equal: return equal;
    case Compare::Less: return got < wanted && !equal;
    case Compare::LessOrEqual: return got < wanted || equal;
    case Compare::Greater: return got > wanted && !equal;
    case Compare::GreaterOrEqual: return got > wanted || equal;
    }
    return false;
}

/// A field, or a number of log lines, against a value with one of the comparisons.
struct Condition {
    Compare op = Compare::Equal;
    std::string value;
};

/// `VALUE` or `OP VALUE` from `words[from..]` (`count` words); ordered comparisons need a number.
ds::Result<Condition> parseCondition(const std::vector<std::string>& words, const std::vector<bool>& quoted,
                                     std::size_t from, std::size_t count) {
    Condition condition;
    if (count == 2) {
        const auto op = quoted[from] ? std::nullopt : parseCompare(words[from]);
        if (!op) return scriptError(fmt::format("'{}' is not a comparison (=, <, <=, > or >=)", words[from]));
        condition.op = *op;
        condition.value = words[from + 1];
    } else {
        condition.value = words[from];
    }
    if (condition.op != Compare::Equal && !parseNumber(condition.value)) {
        return scriptError(fmt::format("'{} {}' compares numbers only", compareText(condition.op), condition.value));
    }
    return condition;
}

std::string conditionText(const Condition& c) { return fmt::format("{} {}", compareText(c.op), quoteIfNeeded(c.value)); }

bool readingHolds(const ds::FieldReading& reading, const Condition& c) {
    if (c.op == Compare::Equal) return readingMatches(reading, c.value);
    double number = 0.0;
    switch (reading.kind) {
    case ds::FieldKind::Int:
    case ds::FieldKind::Float:
    case ds::FieldKind::Enum: number = reading.number; break;
    case ds::FieldKind::List: number = static_cast<double>(reading.count); break;
    default: return false;  // a text or an object has no order
    }
    return compareNumbers(number, c.op, *parseNumber(c.value));
}

/// `Parent/Child/Name`: the named object and, above it, a chain of parents with those names (the
/// first name may sit anywhere in the tree). A plain name is a path of one.
ds::Result<std::vector<std::string>> parseObjectPath(const std::string& text) {
    std::vector<std::string> names;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = text.find('/', start);
        names.push_back(text.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (names.back().empty()) return scriptError(fmt::format("'{}' is not an object path", text));
        if (slash == std::string::npos) return names;
        start = slash + 1;
    }
}

bool onPath(const ds::SceneObject& object, const std::vector<std::string>& names) {
    const ds::SceneObject* at = &object;
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        if (at == nullptr || at->name() != *name) return false;
        at = at->parent();
    }
    return true;
}

struct PathMatch {
    ds::SceneObject* active = nullptr;  ///< the first shown object on the path
    bool any = false;                   ///< some live object is on the path, shown or not
};

PathMatch matchPath(const ds::Engine& engine, const std::vector<std::string>& names) {
    PathMatch match;
    for (ds::SceneObject* o : engine.allObjects()) {
        if (o->isDestroying() || !onPath(*o, names)) continue;
        match.any = true;
        if (o->activeInHierarchy()) {
            match.active = o;
            break;
        }
    }
    return match;
}

/// `YYYY-MM-DD` and `HH:MM:SS`.
std::optional<ds::LocalDateTime> parseDateTime(std::string_view date, std::string_view time) {
    const auto field = [](std::string_view text, std::size_t at, std::size_t digits) -> std::optional<int> {
        if (at + digits > text.size()) return std::nullopt;
        int value = 0;
        for (std::size_t i = at; i < at + digits; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    if (date.size() != 10 || date[4] != '-' || date[7] != '-' || time.size() != 8 || time[2] != ':' || time[5] != ':') {
        return std::nullopt;
    }
    const auto year = field(date, 0, 4), month = field(date, 5, 2), day = field(date, 8, 2);
    const auto hour = field(time, 0, 2), minute = field(time, 3, 2), second = field(time, 6, 2);
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
    return ds::LocalDateTime{*year, *month, *day, *hour, *minute, *second};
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
    if (command == "date") return cmdDate(line);
    if (command == "timezone") return cmdTimezone(line);
    if (command == "ad") return cmdAd(line);
    if (command == "tap") return cmdTap(line);
    if (command == "pause" || command == "resume") return cmdPause(line);
    if (command == "focus") return cmdFocus(line);
    if (command == "restart") return cmdRestart(line);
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
/// The active object at `path` (a name or `Parent/Child`); nullptr when only inactive ones exist;
/// an error when none does.
ds::Result<ds::SceneObject*> findNamedObject(const ds::Engine& engine, const std::string& path) {
    auto names = parseObjectPath(path);
    if (!names.ok()) return names.error();
    const PathMatch match = matchPath(engine, names.value());
    if (match.active != nullptr) return match.active;
    if (match.any) return static_cast<ds::SceneObject*>(nullptr);
    if (names.value().size() > 1) return scriptError(fmt::format("no object at '{}' in the scene", path));
    return scriptError(fmt::format("no object named '{}' in the scene", path));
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
    if (auto s = needWords(line.words, 2, "clock +SECONDS|-SECONDS"); !s.ok()) return s;
    const std::string& word = line.words[1];
    const auto seconds = parseNumber(word);
    if (!seconds || (word.front() != '+' && word.front() != '-') || !std::isfinite(*seconds)) {
        return scriptError(fmt::format("'{}' is not a move in seconds (+SECONDS forward, -SECONDS back)", word));
    }
    if (!m_runtime.engine().clock().moveForward(*seconds)) {
        return scriptError(fmt::format("'{}' would move the clock outside {} to {}, the times it holds", word,
                                       game::DateTimeExtension::format(ds::DeviceClock::earliest()),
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
        if (line.words.size() != 4 && line.words.size() != 5) {
            return scriptError("usage: expect field TYPE.FIELD [=|<|<=|>|>=] VALUE");
        }
        auto path = parseFieldPath(line.words[2]);
        if (!path.ok()) return path.error();
        auto condition = parseCondition(line.words, line.quoted, 3, line.words.size() - 3);
        if (!condition.ok()) return condition.error();
        const Probe probe = probeField(m_runtime.engine(), path.value());
        if (probe.scriptError) return scriptError(probe.problem);
        const std::string wanted = fmt::format("{} {}", line.words[2], conditionText(condition.value()));
        if (!probe.found) {
            fail(line, wanted, probe.problem);
        } else if (!readingHolds(probe.reading, condition.value())) {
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
    if (what == "log") return expectLog(line);
    if (what == "exists" || what == "absent") return expectPresence(line);
    return scriptError(
        fmt::format("unknown expectation '{}' (pref, nopref, field, scene, log, exists or absent)", what));
}

Status ScriptRunner::cmdUntil(const Line& line) {
    if (line.words.size() != 4 && line.words.size() != 5) {
        return scriptError("usage: until TYPE.FIELD [=|<|<=|>|>=] VALUE SECONDS");
    }
    auto path = parseFieldPath(line.words[1]);
    if (!path.ok()) return path.error();
    auto parsed = parseCondition(line.words, line.quoted, 2, line.words.size() - 3);
    if (!parsed.ok()) return parsed.error();
    const Condition& condition = parsed.value();
    const std::string& secondsWord = line.words.back();
    const auto seconds = parseNumber(secondsWord);
    if (!seconds || *seconds < 0) return scriptError(fmt::format("'{}' is not a duration", secondsWord));
    const std::int64_t limit = std::llround(*seconds * kFramesPerSecond);
    Probe probe;
    for (std::int64_t frame = 0;; ++frame) {
        probe = probeField(m_runtime.engine(), path.value());
        if (probe.scriptError) return scriptError(probe.problem);
        if (probe.found && readingHolds(probe.reading, condition)) return ds::okStatus();
        if (frame >= limit || m_stopped) break;
        runFrames(1);
    }
    fail(line, fmt::format("{} {} within {} s", line.words[1], conditionText(condition), secondsWord),
         probe.found ? quoteIfNeeded(readingAsWritten(probe.reading)) : probe.problem);
    return ds::okStatus();
}

Status ScriptRunner::cmdDump(const Line& line) {
    if (auto s = needWords(line.words, 1, "dump"); !s.ok()) return s;
    dumpScene(m_runtime.engine(), m_out);
    m_out.flush();  // a reader at the other end of a pipe sees it now, not at exit
    return ds::okStatus();
}

// --- Expectations on the log and the scene --------------------------------------------------------

Status ScriptRunner::expectLog(const Line& line) {
    // expect log TEXT (at least one line) | expect log none|N|OPN TEXT
    if (line.words.size() != 3 && line.words.size() != 4) {
        return scriptError("usage: expect log [none|N|>=N|>N|<=N|<N] TEXT");
    }
    const std::string& text = line.words.back();
    Condition condition{Compare::GreaterOrEqual, "1"};
    if (line.words.size() == 4) {
        const std::string& count = line.words[2];
        std::string_view digits = count;
        condition.op = Compare::Equal;
        for (const char* op : {">=", "<=", ">", "<", "="}) {
            if (digits.starts_with(op)) {
                condition.op = *parseCompare(op);
                digits.remove_prefix(std::string_view(op).size());
                break;
            }
        }
        const auto n = parseInt(digits);
        if (count == "none") {
            condition.value = "0";
        } else if (line.quoted[2] || digits.empty() || digits.front() == '+' || !n || *n < 0) {
            return scriptError(fmt::format("'{}' is not a count of lines (none, N, >=N, >N, <=N or <N)", count));
        } else {
            condition.value = std::to_string(*n);
        }
    }
    std::int64_t found = 0;
    for (const ds::Log::Line& kept : ds::Log::linesSince(m_logMark)) {
        if (kept.text.find(text) != std::string::npos) ++found;
    }
    if (!compareNumbers(static_cast<double>(found), condition.op, *parseNumber(condition.value))) {
        const std::string wanted =
            line.words.size() == 3 ? fmt::format("a log line containing {}", quoteIfNeeded(text))
            : condition.op == Compare::Equal && condition.value == "0"
                ? fmt::format("no log line containing {}", quoteIfNeeded(text))
                : fmt::format("{}{} log lines containing {}",
                              condition.op == Compare::Equal ? "" : std::string(compareText(condition.op)) + " ",
                              condition.value, quoteIfNeeded(text));
        fail(line, wanted, found == 0 ? std::string("none") : fmt::format("{}", found));
    }
    return ds::okStatus();
}

Status ScriptRunner::expectPresence(const Line& line) {
    const bool wantShown = line.words[1] == "exists";
    if (auto s = needWords(line.words, 3, fmt::format("expect {} PATH", line.words[1])); !s.ok()) return s;
    auto names = parseObjectPath(line.words[2]);
    if (!names.ok()) return names.error();
    const PathMatch match = matchPath(m_runtime.engine(), names.value());
    const bool shown = match.active != nullptr;
    if (shown != wantShown) {
        fail(line, fmt::format("{} {}", line.words[2], wantShown ? "shown" : "absent"),
             shown ? "shown" : (match.any ? "hidden" : "no such object"));
    }
    return ds::okStatus();
}

// --- The device: clock, time zone, ads, pause and focus -------------------------------------------

Status ScriptRunner::cmdDate(const Line& line) {
    const std::size_t count = line.words.size();
    std::optional<ds::LocalDateTime> local;
    if (count == 3) {
        local = parseDateTime(line.words[1], line.words[2]);
    } else if (count == 2 && line.words[1].size() == 19 && line.words[1][10] == ' ') {
        local = parseDateTime(std::string_view(line.words[1]).substr(0, 10), std::string_view(line.words[1]).substr(11));
    } else {
        return scriptError("usage: date YYYY-MM-DD HH:MM:SS");
    }
    if (!local) return scriptError("usage: date YYYY-MM-DD HH:MM:SS");
    const auto moment = ds::DeviceClock::fromLocal(*local);
    if (!moment) {
        const std::string& zone = ds::DeviceClock::timeZone();
        return scriptError(fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02} is no local time{}", local->year, local->month,
                                       local->day, local->hour, local->minute, local->second,
                                       zone.empty() ? std::string() : fmt::format(" in {}", zone)));
    }
    m_runtime.engine().clock().setNow(*moment);
    return ds::okStatus();
}

Status ScriptRunner::cmdTimezone(const Line& line) {
    if (auto s = needWords(line.words, 2, "timezone ZONE"); !s.ok()) return s;
    if (!ds::DeviceClock::setTimeZone(line.words[1])) {
        return scriptError(fmt::format("'{}' is not a time zone of this system (such as Europe/Berlin or UTC)",
                                       line.words[1]));
    }
    return ds::okStatus();
}

Status ScriptRunner::cmdAd(const Line& line) {
    if (auto s = needWords(line.words, 3, "ad next nofill|showfail|closed-early|complete"); !s.ok()) return s;
    if (line.words[1] != "next") return scriptError("usage: ad next nofill|showfail|closed-early|complete");
    const std::string& word = line.words[2];
    std::optional<ds::AdOutcome> outcome;
    if (word == "nofill") outcome = ds::AdOutcome::NoFill;
    if (word == "showfail") outcome = ds::AdOutcome::ShowFailed;
    if (word == "closed-early") outcome = ds::AdOutcome::ClosedEarly;
    if (word == "complete") outcome = ds::AdOutcome::Complete;
    if (!outcome) {
        return scriptError(fmt::format("'{}' is not an ad outcome (nofill, showfail, closed-early or complete)", word));
    }
    m_runtime.ads().setNextOutcome(*outcome);
    return ds::okStatus();
}

void ScriptRunner::applyPause() {
    const bool paused = m_background || m_focusLost;
    ds::Engine& engine = m_runtime.engine();
    if (engine.applicationPaused() != paused) engine.setApplicationPaused(paused);
}

Status ScriptRunner::cmdPause(const Line& line) {
    if (auto s = needWords(line.words, 1, line.words[0]); !s.ok()) return s;
    m_background = line.words[0] == "pause";
    applyPause();
    return ds::okStatus();
}

Status ScriptRunner::cmdFocus(const Line& line) {
    if (auto s = needWords(line.words, 2, "focus lost|back"); !s.ok()) return s;
    if (line.words[1] != "lost" && line.words[1] != "back") {
        return scriptError(fmt::format("'{}' is neither lost nor back", line.words[1]));
    }
    m_focusLost = line.words[1] == "lost";
    applyPause();
    return ds::okStatus();
}

Status ScriptRunner::cmdRestart(const Line& line) {
    if (auto s = needWords(line.words, 1, "restart"); !s.ok()) return s;
    m_runtime.restart();
    // A fresh start is in the foreground, with focus, the pointer where it was.
    m_background = false;
    m_focusLost = false;
    return ds::okStatus();
}

// --- Taps through the hit test --------------------------------------------------------------------

void ScriptRunner::tapAt(ds::Vec2 point) {
    // A finger of its own, so a tap never continues a touch of another command.
    constexpr int kTapFinger = 9;
    ds::Input& input = m_runtime.input();
    input.queueTouch(kTapFinger, ds::TouchPhase::Began, point);
    runFrames(1);
    input.queueTouch(kTapFinger, ds::TouchPhase::Ended, point);
    runFrames(1);
}

Status ScriptRunner::cmdTap(const Line& line) {
    ds::UiSystem& ui = m_runtime.ui();
    if (line.words.size() == 3) {
        const auto x = parseNumber(line.words[1]);
        const auto y = parseNumber(line.words[2]);
        if (!x || !y) return scriptError("usage: tap X Y (pixels from the top-left corner) or tap OBJECT");
        // Written as the trace prints controls, from the top-left; the input has y up.
        tapAt({static_cast<float>(*x), ui.screenSize().y - static_cast<float>(*y)});
        return ds::okStatus();
    }
    if (auto s = needWords(line.words, 2, "tap OBJECT or tap X Y"); !s.ok()) return s;
    ds::Engine& engine = m_runtime.engine();
    auto object = findNamedObject(engine, line.words[1]);
    if (!object.ok()) return object.error();
    if (object.value() == nullptr) {
        fail(line, fmt::format("a tap on {}", line.words[1]), "it is hidden");
        runFrames(2);
        return ds::okStatus();
    }
    const ds::Selectable* control = object.value()->getComponent<ds::Selectable>();
    if (control == nullptr) return scriptError(fmt::format("object '{}' has no control to tap", line.words[1]));
    const ds::Vec2 centre = ds::placementOf(*object.value(), ui.screenSize()).screenBounds().center();
    // The finger lands whatever is there: a control drawn over this one takes the tap.
    const ds::Selectable* reached = ui.selectableAt(engine, centre);
    if (reached != control) {
        const ds::Graphic* top = ui.raycast(engine, centre);
        const ds::SceneObject* cover = reached != nullptr ? &reached->object() : top != nullptr ? &top->object() : nullptr;
        fail(line, fmt::format("a tap on {}", line.words[1]),
             cover != nullptr ? fmt::format("it is covered by {}", cover->name()) : std::string("nothing there to tap"));
    }
    tapAt(centre);
    return ds::okStatus();
}

}  // namespace app
