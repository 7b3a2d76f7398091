#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace ds {
class Engine;
}

namespace game {

/// Saving and reading back the daily reward's moment. The text is local time in the form
/// `YYYY-MM-DD HH:MM:SS`, which reads back whatever the device's region is; the general
/// date-and-time forms of the English ("3/14/2024 5:07:09 PM") and C ("03/14/2024 17:07:09")
/// regional settings, which older saves hold, are read too.
class DateTimeExtension {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    /// Writes `date` (local time, whole seconds) as text under `key`, in the store of `engine`'s game.
    static void SaveDate(ds::Engine& engine, TimePoint date, std::string_view key);
    /// "SavedDate" read back; the current device time of `engine` when it is absent or cannot be
    /// read (a damaged value counts as "collectable now"; a warning names it).
    static TimePoint GetSavedDate(ds::Engine& engine);

    /// `date` as saved text, in local time.
    static std::string format(TimePoint date);
    /// The moment a saved text stands for, or nothing when it is none of the accepted forms, not
    /// a real date, or outside what the clock holds (DeviceClock::earliest() to latest()).
    static std::optional<TimePoint> parse(std::string_view text);

    /// The time from `from` to `to` (negative when `to` is earlier), truncated to milliseconds.
    /// Never overflows: the plain difference of two far-apart moments would, in the clock's
    /// nanosecond ticks.
    static std::chrono::milliseconds millisecondsBetween(TimePoint from, TimePoint to);
    /// `date` plus `period`, held at DeviceClock::latest() (a huge period counts as "far away").
    static TimePoint later(TimePoint date, std::chrono::hours period);
};

}  // namespace game
