#include "platform/core/DeviceClock.h"

namespace ds {

DeviceClock::DeviceClock(Mode mode) : m_mode(mode), m_start(std::chrono::system_clock::now()) {}

std::chrono::system_clock::time_point DeviceClock::now() const {
    const double seconds = m_offsetSeconds + (m_mode == Mode::Simulated ? m_simulatedSeconds : 0.0);
    const auto base = m_mode == Mode::Simulated ? m_start : std::chrono::system_clock::now();
    return base + std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(seconds));
}

void DeviceClock::advanceSimulated(double seconds) {
    if (m_mode == Mode::Simulated) m_simulatedSeconds += seconds;
}

void DeviceClock::moveForward(double seconds) { m_offsetSeconds += seconds; }

}  // namespace ds
