#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace ds {

/// A local calendar date and time, as the device shows it.
struct LocalDateTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

/// The device's local date and time (for waiting periods such as the daily reward).
/// In a window it follows the system clock; in headless runs it starts at the system time and
/// advances only with the simulated frames, so runs do not depend on how fast the machine is.
/// Either way it can be moved forward or back, or set to a moment, as a player changing the
/// clock would.
///
/// Local time is the process's time zone (the C library's, so every local conversion in the game
/// agrees with it); `setTimeZone` switches it as a player changing the device's zone would, with
/// that zone's real rules, daylight-saving changes included.
class DeviceClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    enum class Mode { System, Simulated };

    explicit DeviceClock(Mode mode = Mode::Simulated);

    /// The earliest and latest moments the clock shows: the clock type's own range (late 1677 to
    /// early 2262) less a year at each end, so a waiting period added to a shown time still fits.
    static TimePoint earliest();
    static TimePoint latest();

    /// The current moment, kept within [earliest(), latest()].
    TimePoint now() const;
    Mode mode() const { return m_mode; }

    /// Simulated mode: the frame loop adds each frame's unscaled duration. Ignored in System mode.
    void advanceSimulated(double seconds);
    /// Moves the clock forward at once (negative values move it back). False, and the clock
    /// unmoved, when `seconds` is not finite or the move would take the clock outside
    /// [earliest(), latest()].
    bool moveForward(double seconds);
    /// The clock reads `moment` now and runs on from there. False, and the clock unmoved, when
    /// `moment` is outside [earliest(), latest()].
    bool setNow(TimePoint moment);

    /// Switches the device's time zone to an IANA name ("Europe/Berlin", "UTC"). False (and nothing
    /// changes) when the system has no such zone.
    static bool setTimeZone(std::string_view name);
    /// The zone set last; empty while the process runs in the zone it started with.
    static const std::string& timeZone();

    /// The moment a local date and time stands for in the current zone. Nothing when the fields are
    /// out of range or the time does not exist there (skipped by a daylight-saving change); a time
    /// that occurs twice (the hour repeated in autumn) reads as its first occurrence. Nothing too
    /// for a moment outside [earliest(), latest()], which the clock's ticks cannot hold.
    static std::optional<TimePoint> fromLocal(const LocalDateTime& local);
    static LocalDateTime toLocal(TimePoint moment);

private:
    Mode m_mode;
    TimePoint m_start;
    double m_simulatedSeconds = 0.0;
    double m_offsetSeconds = 0.0;
};

}  // namespace ds
