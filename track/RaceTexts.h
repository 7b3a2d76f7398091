#pragma once

#include <array>
#include <string>
#include <string_view>

namespace game {

/// The texts the race screen and the end screens share.
struct RaceTexts {
    /// A clock: t rounded to the millisecond, shown as minutes and seconds of that span ("mm:ss"),
    /// whole hours and the sign dropped (65.8 → "01:05", 3725 → "02:05", −1.5 → "00:01").
    static std::string clock(double seconds);
    /// The five characters of `clock(seconds)`, made without allocating: the race screen's clocks
    /// run every frame but change once a second.
    static std::array<char, 5> clockDigits(double seconds);
    /// "count / target", the count as a whole number ("3 / 10").
    static std::string count(float count, int target);
    /// The race screen's speed target: "> 140 km/h".
    static std::string speedTarget(float kmPerHour);
    /// The end screens' speed target, with no blank after the sign: ">140 km/h".
    static std::string speedRow(float kmPerHour);
};

}  // namespace game
