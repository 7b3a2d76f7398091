#pragma once

#include <chrono>

namespace ds {

/// The device's local date and time (for waiting periods such as the daily reward).
/// In a window it follows the system clock; in headless runs it starts at the system time and
/// advances only with the simulated frames, so runs do not depend on how fast the machine is.
/// Either way it can be moved forward, as a player changing the clock would.
class DeviceClock {
public:
    enum class Mode { System, Simulated };

    explicit DeviceClock(Mode mode = Mode::Simulated);

    using TimePoint = std::chrono::system_clock::time_point;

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

private:
    Mode m_mode;
    std::chrono::system_clock::time_point m_start;
    double m_simulatedSeconds = 0.0;
    double m_offsetSeconds = 0.0;
};

}  // namespace ds
