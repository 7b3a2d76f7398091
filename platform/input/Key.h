#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ds {

/// A keyboard key, named after what it types on a US layout (the SDL feeder maps scancodes onto
/// these, so "W" is the key above "S" whatever the layout prints on it).
enum class Key : std::uint8_t {
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Escape, Space, Return, Backspace, Tab, Delete, Insert, Home, End, PageUp, PageDown,
    Left, Right, Up, Down,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Minus, Equals, LeftBracket, RightBracket, Semicolon, Quote, Comma, Period, Slash, Backslash,
    Backquote,
    KeypadEnter,  // keep last: kKeyCount follows it
};

inline constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::KeypadEnter) + 1;

/// The key a script or settings file names: the enum name ("Escape", "LeftShift", "F11",
/// "Digit0"), a single letter "A".."Z" or digit "0".."9". Case does not matter.
std::optional<Key> keyFromName(std::string_view name);
/// ASCII letters compared without case: how key and action names are read from settings.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

/// The enum name of the key ("A", "Digit0", "Return"); keyFromName reads it back.
std::string_view keyName(Key key);

}  // namespace ds
