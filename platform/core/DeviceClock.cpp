#include "platform/core/DeviceClock.h"

#include <algorithm>
#include <cmath>

namespace ds {

namespace {

using Seconds = std::chrono::duration<double>;
constexpr double kYearSeconds = 365.25 * 24 * 3600;

double secondsSinceEpoch(DeviceClock::TimePoint t) { return std::chrono::duration_cast<Seconds>(t.time_since_epoch()).count(); }

}  // namespace

DeviceClock::TimePoint DeviceClock::earliest() {
    return TimePoint::min() + std::chrono::duration_cast<TimePoint::duration>(Seconds(kYearSeconds));
}

DeviceClock::TimePoint DeviceClock::latest() {
    return TimePoint::max() - std::chrono::duration_cast<TimePoint::duration>(Seconds(kYearSeconds));
}

DeviceClock::DeviceClock(Mode mode) : m_mode(mode), m_start(std::chrono::system_clock::now()) {}

DeviceClock::TimePoint DeviceClock::now() const {
    const double seconds = m_offsetSeconds + (m_mode == Mode::Simulated ? m_simulatedSeconds : 0.0);
    const auto base = m_mode == Mode::Simulated ? m_start : std::chrono::system_clock::now();
    // In seconds first: converting an out-of-range count to the clock's ticks would overflow.
    const double total = std::clamp(secondsSinceEpoch(base) + seconds, secondsSinceEpoch(earliest()),
                                    secondsSinceEpoch(latest()));
    return TimePoint(std::chrono::duration_cast<TimePoint::duration>(Seconds(total)));
}

void DeviceClock::advanceSimulated(double seconds) {
    if (m_mode == Mode::Simulated) m_simulatedSeconds += seconds;
}

bool DeviceClock::moveForward(double seconds) {
    if (!std::isfinite(seconds)) return false;
    const double target = secondsSinceEpoch(now()) + seconds;
    if (target < secondsSinceEpoch(earliest()) || target > secondsSinceEpoch(latest())) return false;
    m_offsetSeconds += seconds;
    return true;
}

}  // namespace ds
