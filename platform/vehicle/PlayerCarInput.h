#pragma once

#include "platform/core/Component.h"
#include "platform/vehicle/CarController.h"

namespace ds {

class Input;

/// Feeds the player's input actions into the car every frame: throttle, brake and handbrake
/// (bound keys, gamepad, on-screen buttons; W/Up or the right trigger, S/Down or the left
/// trigger, Space or pad A by default) and the "Horizontal" axis for steering. Stands aside
/// while the car's autopilot is engaged.
class PlayerCarInput : public Component {
    DS_COMPONENT(PlayerCarInput)
public:
    Ref<CarController> car;  ///< found on the same object when left empty

    /// The inputs the player holds in `input` this frame.
    static CarInput read(const Input& input);

    static void describe(TypeBuilder<PlayerCarInput>& t);

protected:
    void onCreate() override;
    void onFrame() override;
};

}  // namespace ds
