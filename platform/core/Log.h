#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace ds {

enum class LogLevel { Info, Warning, Error };

/// The game's log: every line is kept in memory so tests and scripts can read it back, and
/// echoed to stderr at or above the echo level. One log per process, main thread only.
class Log {
public:
    struct Line {
        std::uint64_t sequence = 0;  ///< 0 for the first line ever written, counting up
        LogLevel level = LogLevel::Info;
        std::string text;
    };

    static void write(LogLevel level, std::string_view text);
    static void info(std::string_view text) { write(LogLevel::Info, text); }
    static void warning(std::string_view text) { write(LogLevel::Warning, text); }
    static void error(std::string_view text) { write(LogLevel::Error, text); }

    template <class... Args>
    static void info(fmt::format_string<Args...> format, Args&&... args) {
        write(LogLevel::Info, fmt::format(format, std::forward<Args>(args)...));
    }
    template <class... Args>
    static void warning(fmt::format_string<Args...> format, Args&&... args) {
        write(LogLevel::Warning, fmt::format(format, std::forward<Args>(args)...));
    }
    template <class... Args>
    static void error(fmt::format_string<Args...> format, Args&&... args) {
        write(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
    }

    /// Writes the line only the first time `onceKey` is seen in this process.
    static void warningOnce(std::string_view onceKey, std::string_view text);

    /// The sequence number the next line will get: a mark to read lines written after it.
    static std::uint64_t mark();
    /// True when a kept line written at or after `since` contains `text`.
    static bool containsSince(std::uint64_t since, std::string_view text);
    /// Kept lines written at or after `since`, oldest first.
    static std::vector<Line> linesSince(std::uint64_t since);

    /// Lines at or above this level are echoed to stderr (default: warnings and errors).
    static void setEchoLevel(LogLevel level);
    static void setEchoEnabled(bool enabled);
};

}  // namespace ds
