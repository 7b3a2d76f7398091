#pragma once

#include "platform/core/Component.h"

namespace ds {
class FollowCamera;
class RigidBody;
class SceneObject;
class Text;
}  // namespace ds

namespace game {

/// The race screen's speed gauge: the speed of the race camera's target in km/h on a label and a
/// needle, and two latches the speed objectives read: above `maintainSpeed` and above `topSpeed`.
class Speedometer : public ds::Component {
    DS_COMPONENT(Speedometer)
public:
    ds::Ref<ds::RigidBody> target;
    ds::Ref<ds::FollowCamera> vehicleCameraController;
    float maxSpeed = 240.0f;              ///< km/h at the needle's end stop
    float minSpeedArrowAngle = 120.0f;    ///< degrees
    float maxSpeedArrowAngle = -120.0f;   ///< degrees
    bool isMaxSpeedCrossed = false;
    bool isTopSpeedCrossed = false;
    float maintainSpeed = 80.0f;          ///< km/h
    float topSpeed = 120.0f;              ///< km/h, decides the top-speed objective
    ds::Ref<ds::Text> speedLabel;
    ds::Ref<ds::SceneObject> arrow;
    float speed = 0.0f;                   ///< km/h

    /// One gauge step at `kmPerHour` (what onFrame does with the measured speed).
    void showSpeed(float kmPerHour);

    static void describe(ds::TypeBuilder<Speedometer>& t);

protected:
    void onFrame() override;
};

}  // namespace game
