/*
 * Turns mouse input into a yaw, a pitch and a distance, and places the camera from them each late
 * frame. The angles are kept between frames and are read back from the transform only on enabling.
 */
#include "platform/widgets/OrbitCamera.h"

#include <algorithm>

#include "platform/core/Transform.h"
#include "platform/input/Input.h"

namespace ds {

DS_DEFINE_COMPONENT(OrbitCamera, Component)

void OrbitCamera::describe(TypeBuilder<OrbitCamera>& t) {
    t.field("target", &OrbitCamera::target)
        .field("distance", &OrbitCamera::distance)
        .field("minDistance", &OrbitCamera::minDistance)
        .field("maxDistance", &OrbitCamera::maxDistance)
        .field("xSpeed", &OrbitCamera::xSpeed)
        .field("ySpeed", &OrbitCamera::ySpeed)
        .field("yMinLimit", &OrbitCamera::yMinLimit)
        .field("yMaxLimit", &OrbitCamera::yMaxLimit)
        .field("zoomSpeed", &OrbitCamera::zoomSpeed)
        .property("yaw", [](const OrbitCamera& c) { return c.yaw(); })
        .property("pitch", [](const OrbitCamera& c) { return c.pitch(); });
}

void OrbitCamera::onEnable() {
    // Carry on from wherever the camera was left, so taking over causes no jump.
    const Vec3 angles = transform().eulerAngles();
    // Makes the pitch signed to match the limits: 350 becomes -10. Left at 350, the first drag
    // would clamp it to the upper limit.
    m_pitch = angles.x > 180.0f ? angles.x - 360.0f : angles.x;
    m_yaw = angles.y;
}

void OrbitCamera::onLateFrame() {
    const SceneObject* centre = target.get();
    if (centre == nullptr) return;
    const Input& in = input(engine());
    if (in.getMouseButton(MouseButton::Left)) {
        // At the default speed of 120 one unit of mouse movement turns the camera 2.4 degrees.
        m_yaw += in.getAxis("Mouse X") * xSpeed * 0.02f;
        m_pitch = std::clamp(m_pitch - in.getAxis("Mouse Y") * ySpeed * 0.02f, yMinLimit, yMaxLimit);
    }
    // Zooming needs no button held, and it writes the result back to the `distance` field.
    distance = std::clamp(distance - in.getAxis("Mouse ScrollWheel") * zoomSpeed, minDistance, maxDistance);
    const Quat rotation = quatFromEulerDegrees({m_pitch, m_yaw, 0.0f});
    transform().setRotation(rotation);
    // Backs away from the target along the view direction, which keeps the target in the centre of
    // the view.
    transform().setPosition(centre->transform().position() - rotation * kForward * distance);
}

}  // namespace ds
