/*
 * Turns race numbers into display text; clock() copies what clockDigits() builds, so both give the
 * same five characters.
 */
#include "track/RaceTexts.h"

#include <cmath>
#include <cstdint>

#include <fmt/format.h>

namespace game {

std::array<char, 5> RaceTexts::clockDigits(double seconds) {
    std::int64_t whole = 0;
    // Rounding to milliseconds before dividing keeps a time a hair under a whole second from
    // showing one too few: 64.9999 becomes 65000, then 65, so "01:05". NaN and infinity give
    // "00:00".
    if (std::isfinite(seconds)) whole = std::llround(std::fabs(seconds) * 1000.0) / 1000;
    const auto minutes = static_cast<int>((whole / 60) % 60);
    const auto rest = static_cast<int>(whole % 60);
    return {static_cast<char>('0' + minutes / 10), static_cast<char>('0' + minutes % 10), ':',
            static_cast<char>('0' + rest / 10), static_cast<char>('0' + rest % 10)};
}

std::string RaceTexts::clock(double seconds) {
    const std::array<char, 5> digits = clockDigits(seconds);
    return std::string(digits.data(), digits.size());
}

std::string RaceTexts::count(float count, int target) {
    // Halves round away from zero, so 2.5 shows as 3; a count that is not finite shows as 0.
    return fmt::format("{} / {}", std::isfinite(count) ? std::llround(count) : 0, target);
}

std::string RaceTexts::speedTarget(float kmPerHour) { return fmt::format("> {:.0f} km/h", kmPerHour); }

std::string RaceTexts::speedRow(float kmPerHour) { return fmt::format(">{:.0f} km/h", kmPerHour); }

}  // namespace game
