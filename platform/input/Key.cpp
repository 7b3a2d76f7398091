/*
 * Converts between keys and their names with one table in enum order. Both directions rely on a
 * key's value being its position there, and names are compared by folding ASCII capitals, so the
 * result does not depend on the locale.
 */
#include "platform/input/Key.h"

#include <iterator>

namespace ds {

namespace {

constexpr std::string_view kKeyNames[] = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "Digit0", "Digit1", "Digit2", "Digit3", "Digit4", "Digit5", "Digit6", "Digit7", "Digit8", "Digit9",
    "Escape", "Space", "Return", "Backspace", "Tab", "Delete", "Insert", "Home", "End", "PageUp", "PageDown",
    "Left", "Right", "Up", "Down",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Minus", "Equals", "LeftBracket", "RightBracket", "Semicolon", "Quote", "Comma", "Period", "Slash",
    "Backslash", "Backquote",
    "KeypadEnter",
};
// Catches a missing or extra name, but not two names in swapped places.
static_assert(std::size(kKeyNames) == kKeyCount, "every Key needs a name, in enum order");

constexpr char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// Different lengths fail first, which keeps the index in range for both strings.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::optional<Key> keyFromName(std::string_view name) {
    // Bare digits are not in the table, so "7" becomes Digit0 + 7 = Digit7. Single letters need no
    // such step, being table names themselves.
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
        return static_cast<Key>(static_cast<int>(Key::Digit0) + (name[0] - '0'));
    }
    for (std::size_t i = 0; i < kKeyCount; ++i) {
        if (equalsIgnoringCase(name, kKeyNames[i])) return static_cast<Key>(i);
    }
    return std::nullopt;
}

std::string_view keyName(Key key) {
    const auto index = static_cast<std::size_t>(key);
    return index < kKeyCount ? kKeyNames[index] : std::string_view("?");
}

}  // namespace ds
