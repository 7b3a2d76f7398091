/*
 * Measures the speed of the object the camera follows and shows it every frame. onFrame() does the
 * measuring and passes the result to showSpeed(), which drives the label, the needle and the two
 * latches. With no camera, followed object or body on it, the gauge reads 0.
 */
#include "track/Speedometer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/FollowCamera.h"

namespace game {

DS_DEFINE_COMPONENT(Speedometer, ds::Component)

void Speedometer::describe(ds::TypeBuilder<Speedometer>& t) {
    t.field("target", &Speedometer::target)
        .field("vehicleCameraController", &Speedometer::vehicleCameraController)
        .field("maxSpeed", &Speedometer::maxSpeed)
        .field("minSpeedArrowAngle", &Speedometer::minSpeedArrowAngle)
        .field("maxSpeedArrowAngle", &Speedometer::maxSpeedArrowAngle)
        .field("isMaxSpeedCrossed", &Speedometer::isMaxSpeedCrossed)
        .field("isTopSpeedCrossed", &Speedometer::isTopSpeedCrossed)
        .field("maintainSpeed", &Speedometer::maintainSpeed)
        .field("topSpeed", &Speedometer::topSpeed)
        .field("speedLabel", &Speedometer::speedLabel)
        .field("arrow", &Speedometer::arrow)
        .field("speed", &Speedometer::speed);
}

void Speedometer::onFrame() {
    const ds::FollowCamera* camera = vehicleCameraController.get();
    const ds::SceneObject* followed = camera != nullptr ? camera->target.get() : nullptr;
    const ds::RigidBody* body = followed != nullptr ? followed->getComponent<ds::RigidBody>() : nullptr;
    // The factor 3.6 turns m/s into km/h: 10 m/s shows as 36.
    showSpeed(body != nullptr ? glm::length(body->velocity()) * 3.6f : 0.0f);
}

void Speedometer::showSpeed(float kmPerHour) {
    speed = kmPerHour;
    if (ds::Text* label = speedLabel.get()) {
        // The fraction is cut off, not rounded: 99.9 reads "99 km/h".
        label->text = std::to_string(static_cast<long long>(std::trunc(speed))) + " km/h";
    }
    if (ds::SceneObject* needle = arrow.get()) {
        // The share of the dial, held to 0..1 so the needle stops at its ends. With the defaults,
        // 60 of 240 km/h gives 0.25 and an angle of 120 + 0.25 * (-240) = 60 degrees. A maxSpeed
        // of zero or less rests the needle at its minimum angle instead of dividing by it.
        const float f = maxSpeed > 0.0f ? std::clamp(speed / maxSpeed, 0.0f, 1.0f) : 0.0f;
        needle->transform().setLocalEulerAngles(
            {0.0f, 0.0f, minSpeedArrowAngle + f * (maxSpeedArrowAngle - minSpeedArrowAngle)});
    }
    // Both latches compare the unclamped speed and are strict: exactly 80 km/h does not set the
    // first by default. Slowing down does not clear them.
    if (speed > maintainSpeed) isMaxSpeedCrossed = true;
    if (speed > topSpeed) isTopSpeedCrossed = true;
}

}  // namespace game
