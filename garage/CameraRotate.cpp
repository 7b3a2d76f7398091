/*
 * Turns mouse input into a smoothed orbit around a target object. Init derives yaw, pitch and
 * distance from where the camera stands; each late frame then moves those goals, eases the actual
 * rotation and distance towards them, and places the camera behind the target along its view
 * direction. Dragging, zooming and the idle turn change the goals xDeg, yDeg and desiredDistance,
 * and the easing steps carry them to the transform. The late frame relies on the fields Init
 * fills, so onStart calls it first.
 */
#include "garage/CameraRotate.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"

namespace game {

DS_DEFINE_COMPONENT(CameraRotate, ds::Component)

void CameraRotate::describe(ds::TypeBuilder<CameraRotate>& t) {
    t.field("targetObject", &CameraRotate::targetObject)
        .field("targetOffset", &CameraRotate::targetOffset)
        .field("averageDistance", &CameraRotate::averageDistance)
        .field("maxDistance", &CameraRotate::maxDistance)
        .field("minDistance", &CameraRotate::minDistance)
        .field("xSpeed", &CameraRotate::xSpeed)
        .field("ySpeed", &CameraRotate::ySpeed)
        .field("yMinLimit", &CameraRotate::yMinLimit)
        .field("yMaxLimit", &CameraRotate::yMaxLimit)
        .field("zoomSpeed", &CameraRotate::zoomSpeed)
        .field("panSpeed", &CameraRotate::panSpeed)
        .field("zoomDampening", &CameraRotate::zoomDampening)
        .field("rotateOnOff", &CameraRotate::rotateOnOff)
        .field("xDeg", &CameraRotate::xDeg)
        .field("yDeg", &CameraRotate::yDeg)
        .field("currentDistance", &CameraRotate::currentDistance)
        .field("desiredDistance", &CameraRotate::desiredDistance)
        .field("currentRotation", &CameraRotate::currentRotation)
        .field("desiredRotation", &CameraRotate::desiredRotation)
        .field("rotation", &CameraRotate::rotation)
        .field("position", &CameraRotate::position)
        .field("idleTimer", &CameraRotate::idleTimer)
        .field("idleSmooth", &CameraRotate::idleSmooth)
        .operation("Init", &CameraRotate::Init);
}

// Takes off one turn at most: with limits of -80..80, 400 becomes 40 and passes, while 800 becomes
// 440 and ends at 80. `min` must not exceed `max`, as std::clamp requires.
float CameraRotate::ClampAngle(float angle, float min, float max) {
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    return std::clamp(angle, min, max);
}

void CameraRotate::onStart() {
    Init();
    m_initialised = true;
}

void CameraRotate::onEnable() {
    // The first switch-on comes before the start, which initialises; later ones re-centre.
    if (m_initialised) Init();
}

void CameraRotate::Init() {
    ds::Transform& own = transform();
    if (!targetObject) {
        ds::SceneObject& made = engine().createObject("Cam Target");
        // Straight ahead at averageDistance, so with a zero targetOffset the orbit position
        // computed below equals the present one and the view does not jump. A later Init finds
        // targetObject set and reuses it.
        made.transform().setPosition(own.position() + own.forward() * averageDistance);
        targetObject = made;
    }
    // Goals and current values start equal, which leaves nothing to ease on the first frame.
    currentDistance = averageDistance;
    desiredDistance = averageDistance;
    position = own.position();
    rotation = own.rotation();
    currentRotation = rotation;
    desiredRotation = rotation;
    // The yaw and pitch of the placement itself, signed: unsigned angles between the axes agree
    // with them only for yaws of 0..180 and downward pitches, and anywhere else the first frame
    // would swing the view over to the mirrored side of the car.
    const ds::Vec3 forward = own.forward();
    // Forward along +z gives yaw 0, along +x yaw 90; a forward.y of -0.5, looking down, gives
    // pitch 30. The clamp keeps asin in its domain when rounding takes the component just past 1.
    xDeg = glm::degrees(std::atan2(forward.x, forward.z));
    yDeg = glm::degrees(std::asin(std::clamp(-forward.y, -1.0f, 1.0f)));
    // Only the field is set here; the transform moves in onLateFrame.
    position = targetObject->transform().position() - (rotation * ds::kForward * currentDistance + targetOffset);
}

void CameraRotate::onLateFrame() {
    const ds::Input& in = ds::input(engine());
    ds::Transform& own = transform();
    const auto yMin = static_cast<float>(yMinLimit);
    const auto yMax = static_cast<float>(yMaxLimit);
    const auto zoom = static_cast<float>(zoomSpeed);
    if (in.getMouseButton(2) && in.getKey(ds::Key::LeftAlt) && in.getKey(ds::Key::LeftControl)) {
        // At zoomSpeed 40 the factor is 0.02 * 40 * 0.125 = 0.1, so an axis value of 1 shortens
        // the goal by a tenth. The rotation keeps its last value in this branch.
        desiredDistance += std::abs(desiredDistance) * (in.getAxis("Mouse Y") * -kStep * zoom * 0.125f);
    } else if (in.getMouseButton(0) && !in.pointerOnInterface()) {
        // At xSpeed 200 one axis unit moves the goal by 200 * 0.02 = 4 degrees. Yaw needs no
        // limit, since whole turns give the same orientation.
        xDeg += in.getAxis("Mouse X") * xSpeed * kStep;
        yDeg -= in.getAxis("Mouse Y") * ySpeed * kStep;
        yDeg = ClampAngle(yDeg, yMin, yMax);
        desiredRotation = ds::quatFromEulerDegrees({yDeg, xDeg, 0.0f});
        currentRotation = own.rotation();
        // With zoomDampening 5 each frame covers 5 * 0.02 = 0.1 of the remaining angle; the clamp
        // prevents overshoot for values above 50.
        rotation = glm::slerp(currentRotation, desiredRotation, std::clamp(zoomDampening * kStep, 0.0f, 1.0f));
        own.setRotation(rotation);
        idleTimer = 0.0f;
        idleSmooth = 0.0f;
    } else {
        // A button held on the interface (a slider being dragged) is no idle time either.
        idleTimer = in.getMouseButton(0) ? 0.0f : idleTimer + kStep;
        if (in.getMouseButton(0)) idleSmooth = 0.0f;
        if (idleTimer > rotateOnOff && rotateOnOff > 0.0f) {
            // Ramps up from 0.0001 on the first step to 1 after roughly 790 frames, so the turn
            // starts gently; at xSpeed 200 it peaks at 0.2 degrees per frame.
            idleSmooth = std::clamp(idleSmooth + (idleSmooth + kStep) * 0.005f, 0.0f, 1.0f);
            xDeg += xSpeed * 0.001f * idleSmooth;
        }
        // Init does not limit the pitch it reads, so a camera placed at 85 degrees is eased back
        // to 80 here.
        yDeg = ClampAngle(yDeg, yMin, yMax);
        desiredRotation = ds::quatFromEulerDegrees({yDeg, xDeg, 0.0f});
        rotation = glm::slerp(own.rotation(), desiredRotation, std::clamp(zoomDampening * kStep * 2.0f, 0.0f, 1.0f));
        own.setRotation(rotation);
    }
    desiredDistance -= in.getAxis("Mouse ScrollWheel") * kStep * zoom * std::abs(desiredDistance);
    // Limiting the goal before the easing lets the current distance glide to the limit instead of
    // stopping abruptly.
    desiredDistance = std::clamp(desiredDistance, minDistance, maxDistance);
    currentDistance += (desiredDistance - currentDistance) * std::clamp(zoomDampening * kStep, 0.0f, 1.0f);
    const ds::Vec3 centre = targetObject ? targetObject->transform().position() : ds::kVec3Zero;
    position = centre - (rotation * ds::kForward * currentDistance + targetOffset);
    own.setPosition(position);
}

}  // namespace game
