/*
 * Runs script text one line at a time against a GameRuntime. runFile reads a file whole and hands
 * it to runText, which splits each line into words, packs them into a Line and lets runLine choose
 * the command. A command returns an error Status for bad usage, which ends the run with
 * kScriptError, whereas fail only counts, so failed expectations decide the exit status at the
 * end. Frames run through runFrames, which polls the stop check and sets m_stopped for the loops
 * above it.
 */
#include "app/ScriptRunner.h"

#include <cmath>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>

#include <fmt/format.h>

#include "app/FieldProbe.h"
#include "app/GameRuntime.h"
#include "app/PrefValue.h"
#include "app/SceneDump.h"
#include "app/ScriptRunnerShared.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"

namespace app {

using ds::Status;
using namespace detail;

// --- Shared by the commands -----------------------------------------------------------------------

namespace detail {

// The count includes the command word itself, so `set KEY int 5` needs 4.
Status needWords(const std::vector<std::string>& words, std::size_t count, std::string_view usage) {
    if (words.size() != count) return scriptError(fmt::format("usage: {}", usage));
    return ds::okStatus();
}

std::string quoteIfNeeded(const std::string& text) {
    return text.find_first_of(" \t\"") != std::string::npos || text.empty() ? fmt::format("\"{}\"", text) : text;
}

// Objects by path, for the controls and the presence checks.

ds::Result<std::vector<std::string>> parseObjectPath(const std::string& text) {
    std::vector<std::string> names;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = text.find('/', start);
        names.push_back(text.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        // Tested after each push, so empty text, a leading or trailing slash and a doubled slash
        // all fail here, and a returned list holds at least one name.
        if (names.back().empty()) return scriptError(fmt::format("'{}' is not an object path", text));
        if (slash == std::string::npos) return names;
        start = slash + 1;
    }
}

namespace {
// Walks from the object up through its parents while reading the names backwards: for
// `Menu/Panel/Ok` the object must be Ok, its parent Panel and the next one Menu. Ancestors above
// the first name are not looked at; running out of parents early is a mismatch.
bool onPath(const ds::SceneObject& object, const std::vector<std::string>& names) {
    const ds::SceneObject* at = &object;
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        if (at == nullptr || at->name() != *name) return false;
        at = at->parent();
    }
    return true;
}
}  // namespace

PathMatch matchPath(const ds::Engine& engine, const std::vector<std::string>& names) {
    PathMatch match;
    for (ds::SceneObject* o : engine.allObjects()) {
        // An object being destroyed counts neither as active nor as present, so a match that is on
        // its way out cannot satisfy a lookup.
        if (o->isDestroying() || !onPath(*o, names)) continue;
        match.any = true;
        // An inactive match only sets `any` and the search goes on, because a later object with
        // the same path may be active.
        if (o->activeInHierarchy()) {
            match.active = o;
            break;
        }
    }
    return match;
}

ds::Result<ds::SceneObject*> findNamedObject(const ds::Engine& engine, const std::string& path) {
    auto names = parseObjectPath(path);
    if (!names.ok()) return names.error();
    const PathMatch match = matchPath(engine, names.value());
    if (match.active != nullptr) return match.active;
    // Success holding null means the path exists but is inactive; callers must test for it apart
    // from the error case. The cast gives null the Result's pointer type.
    if (match.any) return static_cast<ds::SceneObject*>(nullptr);
    if (names.value().size() > 1) return scriptError(fmt::format("no object at '{}' in the scene", path));
    return scriptError(fmt::format("no object named '{}' in the scene", path));
}

}  // namespace detail

namespace {

// Quoted words stay text, so `"12"` is a string and `12` a number. parseInt comes before
// parseNumber so that a word both accept becomes an integer; a word that fits nothing is passed on
// as text.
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
        // Carriage return counts as a blank because runText cuts at the newline only, which leaves
        // one at the end of each CRLF line.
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
                // Only an escaped quote or backslash loses its backslash; in `\n` both characters
                // are kept. An escaped quote is consumed here, so it does not close the word.
                if (d == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    word.push_back(line[i++]);
                    continue;
                }
                word.push_back(d);
            }
            if (!closed) return scriptError("unterminated quoted value");
            // Added even when empty, so `""` is a real argument, and the closing quote ends the
            // word without a blank after it: `"a"b` gives two words.
            words.emplace_back(std::move(word), true);
            continue;
        }
        // Ends at a blank only, so a hash or quote inside the word is an ordinary character:
        // `lap#2` stays whole.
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

// m_failures starts afresh on each call but m_stopped does not: a runner that was stopped executes
// no further line, and callers learn of the stop from stopped(), not from the returned status.
int ScriptRunner::runText(std::string_view text, std::string_view fileName) {
    m_logMark = ds::Log::mark();
    m_failures = 0;
    int number = 0;
    std::size_t start = 0;
    while (start <= text.size() && !m_stopped) {
        // The last line may lack a newline: find then gives npos and min cuts it to the text's
        // size. For `a\nb` (size 3) the ends are 1 and 3.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view raw = text.substr(start, end - start);
        start = end + 1;
        ++number;
        auto split = splitScriptLine(raw);
        if (!split.ok()) {
            m_err << fmt::format("{}:{}: script error: {}\n", fileName, number, split.error().message);
            return kScriptError;
        }
        // Blank and comment lines carry no words and must not reach runLine, which reads the first
        // word unchecked.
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
        // Polled before each frame, so a requested stop leaves that frame unrun; m_stopped then
        // ends runText's loop after the current command.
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
            // Rounded to the nearest whole frame: 1.5 seconds make 90 frames, 0.01 make 0.6 and so
            // 1, and 0.005 make 0.3 and so none.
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
    // A bare whole number selects by index and anything else by name; quoting forces a name, so
    // `load "2"` looks for a scene called 2.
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
    // The first dot divides the target, so later dots belong to the operation name: `A.B.C` is
    // type A, operation B.C.
    const std::size_t dot = target.find('.');
    if (dot == std::string::npos) return scriptError(fmt::format("'{}' is not TYPE.OPERATION", target));
    const std::string typeName = target.substr(0, dot);
    const std::string operationName = target.substr(dot + 1);
    const ds::TypeInfo* type = ds::TypeRegistry::find(typeName);
    if (type == nullptr) return scriptError(fmt::format("unknown type '{}'", typeName));
    const ds::OperationInfo* operation = type->findOperation(operationName);
    if (operation == nullptr) return scriptError(fmt::format("{} has no operation '{}'", typeName, operationName));
    const std::vector<ds::Component*> found = m_runtime.engine().findComponents(*type);
    // The target names a type, not an object, so exactly one component must be found; otherwise
    // the choice would be arbitrary.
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
    // A value returned by a successful operation is dropped; an error gets the target put in front
    // and ends the script.
    auto result = operation->invoke(*found.front(), arguments);
    if (!result.ok()) return scriptError(fmt::format("{}: {}", target, result.error().message));
    return ds::okStatus();
}

Status ScriptRunner::cmdDump(const Line& line) {
    if (auto s = needWords(line.words, 1, "dump"); !s.ok()) return s;
    dumpScene(m_runtime.engine(), m_out);
    m_out.flush();  // a reader at the other end of a pipe sees it now, not at exit
    return ds::okStatus();
}

}  // namespace app
