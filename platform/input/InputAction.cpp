/*
 * Ties each action to its name through one table indexed by the enum value: finding a name is an
 * index, finding an action a scan.
 */
#include "platform/input/InputAction.h"

#include <array>

#include "platform/input/Key.h"

namespace ds {

namespace {

// Must keep the enum's order. A missing entry would still compile and leave an empty name at the
// end.
constexpr std::array<std::string_view, kInputActionCount> kNames = {
    "Throttle", "Brake", "SteerLeft", "SteerRight", "Handbrake", "Boost", "Respawn", "Pause", "Back",
};

}  // namespace

std::span<const std::string_view> enumNames(InputAction) { return kNames; }

std::string_view actionName(InputAction action) {
    const auto i = static_cast<std::size_t>(action);
    // A negative value casts to a huge index, so it gives "?" too.
    return i < kNames.size() ? kNames[i] : std::string_view("?");
}

std::optional<InputAction> actionFromName(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (equalsIgnoringCase(kNames[i], name)) return static_cast<InputAction>(i);
    }
    return std::nullopt;
}

}  // namespace ds
