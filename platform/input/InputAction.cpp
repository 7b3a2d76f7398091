#include "platform/input/InputAction.h"

#include <array>

namespace ds {

namespace {

constexpr std::array<std::string_view, kInputActionCount> kNames = {
    "Throttle", "Brake", "SteerLeft", "SteerRight", "Handbrake", "Boost", "Respawn", "Pause", "Back",
};

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::span<const std::string_view> enumNames(InputAction) { return kNames; }

std::string_view actionName(InputAction action) {
    const auto i = static_cast<std::size_t>(action);
    return i < kNames.size() ? kNames[i] : std::string_view("?");
}

std::optional<InputAction> actionFromName(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        const std::string_view candidate = kNames[i];
        if (candidate.size() != name.size()) continue;
        bool same = true;
        for (std::size_t c = 0; c < name.size() && same; ++c) same = lower(candidate[c]) == lower(name[c]);
        if (same) return static_cast<InputAction>(i);
    }
    return std::nullopt;
}

}  // namespace ds
