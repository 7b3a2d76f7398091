/*
 * Each frame reads the player's controls into a CarInput and hands it to the car, unless there is
 * no car or its autopilot is engaged.
 */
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
    // Actions join the bound keys, the gamepad and the on-screen driving controls.
    out.throttle = input.getActionValue(InputAction::Throttle);
    out.brake = input.getActionValue(InputAction::Brake);
    out.steer = std::clamp(input.getAxis("Horizontal"), -1.0f, 1.0f);
    out.handbrake = input.getAction(InputAction::Handbrake) ? 1.0f : 0.0f;
    return out;
}

void PlayerCarInput::onCreate() {
    if (!car) car = getComponent<CarController>();
}

void PlayerCarInput::onFrame() {
    CarController* controller = car.get();
    if (controller == nullptr) return;
    // The autopilot is looked up on the car's own object, which need not be this one. Returning
    // here sends nothing, rather than zeros, so this component overwrites no input while the
    // autopilot is engaged.
    if (const Autopilot* pilot = controller->object().getComponent<Autopilot>(); pilot && pilot->isEngaged()) return;
    controller->setInput(read(input(engine())));
}

}  // namespace ds
