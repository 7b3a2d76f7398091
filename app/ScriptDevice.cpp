// ScriptRunner's commands on the device: the clock, time zone, network, ads, pause and focus.

#include "app/ScriptRunner.h"

#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "app/FieldProbe.h"
#include "app/GameRuntime.h"
#include "app/ScriptRunnerShared.h"
#include "frontend/DateTimeExtension.h"
#include "platform/core/DeviceClock.h"
#include "platform/sdk/Network.h"
#include "platform/sdk/OfflineAdService.h"

namespace app {

using ds::Status;
using namespace detail;

namespace {

/// `YYYY-MM-DD` and `HH:MM:SS`.
std::optional<ds::LocalDateTime> parseDateTime(std::string_view date, std::string_view time) {
    // Accepts plain digits only, so signs and spaces are refused: from "2024-03-09", position 5
    // with two digits gives 3. At most four digits are asked for, which cannot overflow an int.
    const auto field = [](std::string_view text, std::size_t at, std::size_t digits) -> std::optional<int> {
        if (at + digits > text.size()) return std::nullopt;
        int value = 0;
        for (std::size_t i = at; i < at + digits; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    // The lengths are tested before the separators, which keeps the indexing in range.
    if (date.size() != 10 || date[4] != '-' || date[7] != '-' || time.size() != 8 || time[2] != ':' || time[5] != ':') {
        return std::nullopt;
    }
    const auto year = field(date, 0, 4), month = field(date, 5, 2), day = field(date, 8, 2);
    const auto hour = field(time, 0, 2), minute = field(time, 3, 2), second = field(time, 6, 2);
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
    // Only the shape has been checked, so a month of 13 gets this far; cmdDate leaves it to
    // DeviceClock::fromLocal whether such a time exists.
    return ds::LocalDateTime{*year, *month, *day, *hour, *minute, *second};
}

}  // namespace

// The sign is required to mark a relative move: "clock +3600" goes an hour ahead, "clock 3600" is
// refused. Infinities and NaN are turned away before they can reach the clock.
Status ScriptRunner::cmdClock(const Line& line) {
    if (auto s = needWords(line.words, 2, "clock +SECONDS|-SECONDS"); !s.ok()) return s;
    const std::string& word = line.words[1];
    const auto seconds = parseNumber(word);
    if (!seconds || (word.front() != '+' && word.front() != '-') || !std::isfinite(*seconds)) {
        return scriptError(fmt::format("'{}' is not a move in seconds (+SECONDS forward, -SECONDS back)", word));
    }
    // A refused move becomes a script error that names the range the clock can hold.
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
    m_runtime.network().setReachability(*reachability);
    return ds::okStatus();
}

// --- The device: clock, time zone, ads, pause and focus -------------------------------------------

Status ScriptRunner::cmdDate(const Line& line) {
    // The moment may come as two words or as one word of 19 characters: ten for the date, a space
    // at index 10, and eight for the time from index 11.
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
    // The time is read as local time, so a timezone line belongs before the date line that relies
    // on it.
    const auto moment = ds::DeviceClock::fromLocal(*local);
    if (!moment) {
        const std::string& zone = ds::DeviceClock::timeZone();
        // Repeats the date zero-padded, as the script writes it, and adds the zone only when it
        // has a name.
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

// Only sets what the ad service will answer next; the command shows no ad and runs no frame.
Status ScriptRunner::cmdAd(const Line& line) {
    if (auto s = needWords(line.words, 3, "ad next nofill|showfail|closed-early|complete"); !s.ok()) return s;
    if (line.words[1] != "next") return scriptError("usage: ad next nofill|showfail|closed-early|complete");
    const std::string& word = line.words[2];
    std::optional<ds::AdOutcome> outcome;
    if (word == "nofill") outcome = ds::AdOutcome::NoFill;
    if (word == "showfail") outcome = ds::AdOutcome::ShowFailed;
    if (word == "closed-early") outcome = ds::AdOutcome::ClosedEarly;
    if (word == "complete") outcome = ds::AdOutcome::Complete;
    // Still empty when none of the four words matched, since each test sets the outcome only on an
    // exact match.
    if (!outcome) {
        return scriptError(fmt::format("'{}' is not an ad outcome (nofill, showfail, closed-early or complete)", word));
    }
    m_runtime.ads().setNextOutcome(*outcome);
    return ds::okStatus();
}

// The application is paused while either reason holds. After "pause", "focus lost" and "focus
// back" it stays paused, because m_background is still set. The engine is told only about a
// change, so a second reason does not pause it again.
void ScriptRunner::applyPause() {
    const bool paused = m_background || m_focusLost;
    ds::Engine& engine = m_runtime.engine();
    if (engine.applicationPaused() != paused) engine.setApplicationPaused(paused);
}

// Serves more than one command word: "pause" sets the background flag and any other word that
// leads here clears it.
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
    // Only the focus flag changes here; whether the game resumes also depends on the background
    // flag.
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

}  // namespace app
