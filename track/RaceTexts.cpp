#include "track/RaceTexts.h"

#include <cmath>
#include <cstdint>

#include <fmt/format.h>

namespace game {

std::string RaceTexts::clock(double seconds) {
    if (!std::isfinite(seconds)) return "00:00";
    const std::int64_t milliseconds = std::llround(std::fabs(seconds) * 1000.0);
    const std::int64_t whole = milliseconds / 1000;
    return fmt::format("{:02}:{:02}", (whole / 60) % 60, whole % 60);
}

std::string RaceTexts::count(float count, int target) {
    return fmt::format("{} / {}", std::isfinite(count) ? std::llround(count) : 0, target);
}

std::string RaceTexts::speedTarget(float kmPerHour) { return fmt::format("> {:.0f} km/h", kmPerHour); }

std::string RaceTexts::speedRow(float kmPerHour) { return fmt::format(">{:.0f} km/h", kmPerHour); }

}  // namespace game
