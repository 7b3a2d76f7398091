#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Result.h"

namespace app {

class GameRuntime;

/// Runs a script of player actions and expectations headless, one command per line, on simulated
/// 1/60 s frames. The language is a fixed contract: scripts outside this repository rely on it.
/// A failed expectation prints `FILE:LINE: expected … got …` and the script goes on; a script error
/// (unknown command, type, operation or field; unreadable file) stops it.
class ScriptRunner {
public:
    enum ExitStatus : int { kAllHeld = 0, kExpectationFailed = 1, kScriptError = 2 };

    ScriptRunner(GameRuntime& runtime, std::ostream& out, std::ostream& err);

    int runFile(const std::filesystem::path& file);
    int runText(std::string_view text, std::string_view fileName);

    /// Called between frames; a true result stops the script (SIGINT/SIGTERM).
    void setStopCheck(bool (*stopRequested)()) { m_stopRequested = stopRequested; }
    bool stopped() const { return m_stopped; }

private:
    struct Line {
        std::string fileName;
        int number = 0;
        std::vector<std::string> words;
        std::vector<bool> quoted;  ///< per word: written in double quotes
    };

    ds::Status runLine(const Line& line);
    void fail(const Line& line, std::string_view expected, std::string_view got);
    void runFrames(std::int64_t count);

    ds::Status cmdSet(const Line& line);
    ds::Status cmdLoad(const Line& line);
    ds::Status cmdCall(const Line& line);
    ds::Status cmdKey(const Line& line);
    ds::Status cmdPress(const Line& line);
    ds::Status cmdSlide(const Line& line);
    ds::Status cmdType(const Line& line);
    ds::Status cmdMouse(const Line& line);
    ds::Status cmdWheel(const Line& line);
    ds::Status cmdClock(const Line& line);
    ds::Status cmdNetwork(const Line& line);
    ds::Status cmdAutopilot(const Line& line);
    ds::Status cmdExpect(const Line& line);
    ds::Status cmdUntil(const Line& line);
    ds::Status cmdDump(const Line& line);
    ds::Status cmdDate(const Line& line);
    ds::Status cmdTimezone(const Line& line);
    ds::Status cmdAd(const Line& line);
    ds::Status cmdTap(const Line& line);
    ds::Status cmdPause(const Line& line);
    ds::Status cmdFocus(const Line& line);
    ds::Status cmdRestart(const Line& line);
    ds::Status expectLog(const Line& line);
    ds::Status expectPresence(const Line& line);
    /// Application pause as the window has it: paused while in the background or without focus.
    void applyPause();
    /// A finger down at `point` (pixels, y up) in one frame and up in the next.
    void tapAt(ds::Vec2 point);

    GameRuntime& m_runtime;
    std::ostream& m_out;
    std::ostream& m_err;
    std::uint64_t m_logMark = 0;
    int m_failures = 0;
    bool m_stopped = false;
    bool (*m_stopRequested)() = nullptr;
    ds::Vec2 m_pointer{640.0f, 360.0f};
    bool m_background = false;
    bool m_focusLost = false;
};

/// Splits a script line into words: blanks separate, double quotes keep blanks (\" and \\ escape
/// inside quotes), `#` outside quotes starts a comment. An unterminated quote is an error.
ds::Result<std::vector<std::pair<std::string, bool>>> splitScriptLine(std::string_view line);

}  // namespace app
