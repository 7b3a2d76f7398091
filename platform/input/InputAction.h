#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace ds {

/// What the player asks for, whatever device asks it: keys (rebindable), gamepad, on-screen
/// controls. Driving actions are read by the car; the others are shortcuts that press the
/// matching on-screen button through the UI, so they work only while that button is shown.
enum class InputAction {
    Throttle, Brake, SteerLeft, SteerRight, Handbrake,
    Boost, Respawn, Pause,
    Back,  ///< the shown back/close button (Escape, pad B)
};

inline constexpr std::size_t kInputActionCount = static_cast<std::size_t>(InputAction::Back) + 1;

/// "Throttle", "SteerLeft", ...: the names config files and scene data use.
std::span<const std::string_view> enumNames(InputAction);
std::string_view actionName(InputAction action);
/// Case does not matter.
std::optional<InputAction> actionFromName(std::string_view name);

}  // namespace ds
