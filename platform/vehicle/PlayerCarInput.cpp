#include "platform/vehicle/PlayerCarInput.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/vehicle/Autopilot.h"

namespace ds {

DS_DEFINE_COMPONENT(PlayerCarInput, Component)

void PlayerCarInput::describe(TypeBuilder<PlayerCarInput>& t) { t.field("car", &PlayerCarInput::car); }

CarInput PlayerCarInput::read(const Input& input) {
    CarInput out;
    const bool throttleKey = input.getKey(Key::W) || input.getKey(Key::Up);
    const bool brakeKey = input.getKey(Key::S) || input.getKey(Key::Down);
    out.throttle = std::max(throttleKey ? 1.0f : 0.0f, input.gamepadAxis(GamepadAxis::RightTrigger));
    out.brake = std::max(brakeKey ? 1.0f : 0.0f, input.gamepadAxis(GamepadAxis::LeftTrigger));
    out.steer = std::clamp(input.getAxis("Horizontal"), -1.0f, 1.0f);
    const bool handbrake = input.getKey(Key::Space) || input.getGamepadButton(GamepadButton::A);
    out.handbrake = handbrake ? 1.0f : 0.0f;
    return out;
}

void PlayerCarInput::onCreate() {
    if (!car) car = getComponent<CarController>();
}

void PlayerCarInput::onFrame() {
    CarController* controller = car.get();
    if (controller == nullptr) return;
    if (const Autopilot* pilot = controller->object().getComponent<Autopilot>(); pilot && pilot->isEngaged()) return;
    controller->setInput(read(input()));
}

}  // namespace ds
