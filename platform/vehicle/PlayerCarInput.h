#pragma once

#include "platform/core/Component.h"
#include "platform/vehicle/CarController.h"

namespace ds {

class Input;

/// Feeds the player's keys and gamepad into the car every frame: W/Up or the right trigger for
/// throttle, S/Down or the left trigger for brake, the "Horizontal" axis (A/D, Left/Right, the
/// left stick) for steering, Space or pad A for the handbrake. Stands aside while the car's
/// autopilot is engaged.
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
