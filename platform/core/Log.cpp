/*
 * Stores numbered log lines in one process-wide state and echoes the severe enough ones to stderr.
 * Each write stamps its line with the next sequence number, then drops the oldest line once the
 * cap is passed. Readers take a mark first and later scan the kept lines for numbers at or above
 * it, so trimming never shifts a mark.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <deque>
#include <set>

namespace ds {
namespace {

// A long headless career writes many lines; keep the newest ones, enough for any script.
constexpr std::size_t kMaxKeptLines = 200'000;

struct LogState {
    std::deque<Log::Line> lines;
    std::uint64_t nextSequence = 0;
    LogLevel echoLevel = LogLevel::Warning;
    bool echoEnabled = true;
    std::set<std::string, std::less<>> onceKeys;
};

// Built on first use, so code that runs during static initialisation can already log.
LogState& state() {
    static LogState s;
    return s;
}

const char* prefix(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "";
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
    }
    return "";
}

}  // namespace

void Log::write(LogLevel level, std::string_view text) {
    LogState& s = state();
    if (s.echoEnabled && level >= s.echoLevel) {
        // A string_view need not end in a null character, so its length is passed as the
        // precision.
        std::fprintf(stderr, "%s%.*s\n", prefix(level), static_cast<int>(text.size()), text.data());
    }
    s.lines.push_back(Line{s.nextSequence++, level, std::string(text)});
    if (s.lines.size() > kMaxKeptLines) s.lines.pop_front();
}

void Log::warningOnce(std::string_view onceKey, std::string_view text) {
    auto& keys = state().onceKeys;
    // Keys are never trimmed: a warning stays silenced even after its line has left the deque.
    if (keys.find(onceKey) != keys.end()) return;
    keys.emplace(onceKey);
    warning(text);
}

std::uint64_t Log::mark() { return state().nextSequence; }

bool Log::containsSince(std::uint64_t since, std::string_view text) {
    for (const Line& line : state().lines) {
        if (line.sequence >= since && line.text.find(text) != std::string::npos) return true;
    }
    return false;
}

std::vector<Log::Line> Log::linesSince(std::uint64_t since) {
    std::vector<Line> out;
    for (const Line& line : state().lines) {
        if (line.sequence >= since) out.push_back(line);
    }
    return out;
}

void Log::setEchoLevel(LogLevel level) { state().echoLevel = level; }
void Log::setEchoEnabled(bool enabled) { state().echoEnabled = enabled; }

}  // namespace ds
