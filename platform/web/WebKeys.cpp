/*
 * Translates the browser's names for keys and pad buttons into the game's own enums. Both
 * functions are plain lookups without state, and an empty result means the game does not take that
 * input: WebInputFeed then leaves a key to the browser and queues nothing for a pad button.
 */
#include "platform/web/WebKeys.h"

#include <iterator>

namespace ds {

namespace {

struct CodeKey {
    std::string_view code;
    Key key;
};

// Codes name a key's place on the keyboard, not what it types, so the layout does not matter. F5,
// F11 and F12 are absent on purpose: a key listed here has its default action suppressed by onKey,
// outside text entry. The numpad digits here double as arrows, whatever Num Lock says.
constexpr CodeKey kOtherKeys[] = {
    {"Escape", Key::Escape},        {"Space", Key::Space},           {"Enter", Key::Return},
    {"Backspace", Key::Backspace},  {"Tab", Key::Tab},               {"Delete", Key::Delete},
    {"Insert", Key::Insert},        {"Home", Key::Home},             {"End", Key::End},
    {"PageUp", Key::PageUp},        {"PageDown", Key::PageDown},     {"ArrowLeft", Key::Left},
    {"ArrowRight", Key::Right},     {"ArrowUp", Key::Up},            {"ArrowDown", Key::Down},
    {"ShiftLeft", Key::LeftShift},  {"ShiftRight", Key::RightShift}, {"ControlLeft", Key::LeftControl},
    {"ControlRight", Key::RightControl}, {"AltLeft", Key::LeftAlt},  {"AltRight", Key::RightAlt},
    {"F1", Key::F1},                {"F2", Key::F2},                 {"F3", Key::F3},
    {"F4", Key::F4},                {"F6", Key::F6},                 {"F7", Key::F7},
    {"F8", Key::F8},                {"F9", Key::F9},                 {"F10", Key::F10},
    {"Minus", Key::Minus},          {"Equal", Key::Equals},          {"BracketLeft", Key::LeftBracket},
    {"BracketRight", Key::RightBracket}, {"Semicolon", Key::Semicolon}, {"Quote", Key::Quote},
    {"Comma", Key::Comma},          {"Period", Key::Period},         {"Slash", Key::Slash},
    {"Backslash", Key::Backslash},  {"Backquote", Key::Backquote},   {"NumpadEnter", Key::KeypadEnter},
    {"Numpad8", Key::Up},           {"Numpad2", Key::Down},          {"Numpad4", Key::Left},
};

}  // namespace

std::optional<Key> keyFromDomCode(std::string_view code) {
    // "KeyC" gives 'C' - 'A' = 2, so Key::A + 2. This needs the letters in Key to be consecutive
    // and in order; the size test comes first so that code[3] exists.
    if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
        return static_cast<Key>(static_cast<int>(Key::A) + (code[3] - 'A'));
    }
    // Likewise "Digit7" gives Key::Digit0 + 7, which needs Digit0 to Digit9 to be consecutive.
    // Numpad digits have other codes and do not match here.
    if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9') {
        return static_cast<Key>(static_cast<int>(Key::Digit0) + (code[5] - '0'));
    }
    // The right arrow of the numpad, completing the three in the table.
    if (code == "Numpad6") return Key::Right;
    for (const CodeKey& entry : kOtherKeys) {
        if (entry.code == code) return entry.key;
    }
    return std::nullopt;
}

std::optional<GamepadButton> padButtonFromStandardIndex(int index) {
    // https://w3c.github.io/gamepad/#remapping: 6 and 7 are the triggers (read as axes).
    switch (index) {
        case 0: return GamepadButton::A;
        case 1: return GamepadButton::B;
        case 2: return GamepadButton::X;
        case 3: return GamepadButton::Y;
        case 4: return GamepadButton::LeftShoulder;
        case 5: return GamepadButton::RightShoulder;
        case 8: return GamepadButton::Back;
        case 9: return GamepadButton::Start;
        case 10: return GamepadButton::LeftStick;
        case 11: return GamepadButton::RightStick;
        case 12: return GamepadButton::DPadUp;
        case 13: return GamepadButton::DPadDown;
        case 14: return GamepadButton::DPadLeft;
        case 15: return GamepadButton::DPadRight;
        // Takes in 6 and 7, whose pressure pollPads reads separately, and 16, the last index its
        // button array holds.
        default: return std::nullopt;
    }
}

}  // namespace ds
