#pragma once

#include <optional>
#include <string_view>

#include "platform/input/Input.h"
#include "platform/input/Key.h"

namespace ds {

/// The key a DOM `KeyboardEvent.code` names ("KeyW", "Digit1", "ArrowLeft"): the physical key,
/// so WASD is the same keys on any layout, as the desktop's scancodes. Nothing for keys the game
/// does not know (the browser keeps those: F5 reloads, F12 opens its tools).
std::optional<Key> keyFromDomCode(std::string_view code);

/// The pad button of the browser's "standard" gamepad mapping's button `index`.
std::optional<GamepadButton> padButtonFromStandardIndex(int index);

}  // namespace ds
