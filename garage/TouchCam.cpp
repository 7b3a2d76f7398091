/*
 * Turns touches into camera movement: one moving finger changes the angles of this object, and two
 * fingers move Camera along its forward axis. onStart must measure the resting distance before any
 * pinch, because keepWithinLimits derives both limits from it. touchDistance carries the finger
 * spacing from one pinch step to the next, while distance is only a measured result, refreshed
 * each frame.
 */
#include "garage/TouchCam.h"

#include <algorithm>

#include "platform/input/Input.h"

namespace game {

DS_DEFINE_COMPONENT(TouchCam, ds::Component)

void TouchCam::describe(ds::TypeBuilder<TouchCam>& t) {
    t.field("CameraRig", &TouchCam::CameraRig)
        .field("Camera", &TouchCam::Camera)
        .field("TouchSensitivity", &TouchCam::TouchSensitivity)
        .field("PinchSensitivity", &TouchCam::PinchSensitivity)
        .field("Senstivity", &TouchCam::Senstivity)
        .field("ScrollSentivity", &TouchCam::ScrollSentivity)
        .field("distance", &TouchCam::distance)
        .field("Dist", &TouchCam::Dist)
        .field("xrot", &TouchCam::xrot)
        .field("yrot", &TouchCam::yrot)
        .field("touchStart", &TouchCam::touchStart)
        .field("touchEnd", &TouchCam::touchEnd)
        .field("touchDistance", &TouchCam::touchDistance);
}

// Returns 0 when either object is missing. Taken at start, that makes m_restDistance 0, which
// turns the pinch limits off.
float TouchCam::rigToCamera() const {
    const ds::SceneObject* rig = CameraRig.get();
    const ds::SceneObject* camera = Camera.get();
    if (rig == nullptr || camera == nullptr) return 0.0f;
    return glm::distance(rig->transform().position(), camera->transform().position());
}

void TouchCam::onStart() {
    distance = rigToCamera();
    m_restDistance = distance;
    touchDistance = 0.0f;
}

void TouchCam::keepWithinLimits() {
    const ds::SceneObject* rig = CameraRig.get();
    ds::SceneObject* camera = Camera.get();
    if (rig == nullptr || camera == nullptr || m_restDistance <= 0.0f) return;
    const ds::Vec3 centre = rig->transform().position();
    const ds::Vec3 offset = camera->transform().position() - centre;
    const float now = glm::length(offset);
    // With a rest distance of 10 the range is 6 to 16. A camera at 20 gives kept = 16, and scaling
    // the offset by 16/20 brings it in without changing its direction from the rig.
    const float kept = std::clamp(now, kPinchNear * m_restDistance, kPinchFar * m_restDistance);
    // A zero offset has no direction and would divide by zero; an unchanged length needs no write.
    if (now <= 0.0f || kept == now) return;
    camera->transform().setPosition(centre + offset * (kept / now));
}

void TouchCam::onFrame() {
    const ds::Input& in = ds::input(engine());
    ds::SceneObject* camera = Camera.get();
    const auto moveCamera = [camera](float amount) {
        if (camera != nullptr) {
            ds::Transform& t = camera->transform();
            t.setPosition(t.position() + t.forward() * amount);
        }
    };
    // Fingers on the interface work its controls, not the view.
    const bool ownFingers = !in.pointerOnInterface();
    if (ownFingers && in.touchCount() == 1 && in.getTouch(0).phase == ds::TouchPhase::Moved) {
        const ds::Vec2 movement = in.getTouch(0).deltaPosition;
        yrot += movement.x * TouchSensitivity;
        // Pitch stops at the limits while yaw runs on freely. At pitch 88, a movement.y of -100
        // with sensitivity 0.05 adds 5, and 93 is held to 90.
        xrot = std::clamp(xrot - movement.y * TouchSensitivity, 0.0f, 90.0f);
        transform().setEulerAngles({xrot, yrot, 0.0f});
    } else if (ownFingers && in.touchCount() == 2) {
        const ds::Touch& a = in.getTouch(0);
        const ds::Touch& b = in.getTouch(1);
        const float d = glm::distance(a.position, b.position);
        // A new finger only sets the starting spacing. Without this, the first step would be
        // measured from the previous pinch and the camera would jump.
        if (a.phase == ds::TouchPhase::Began || b.phase == ds::TouchPhase::Began) {
            touchDistance = d;
        } else if (a.phase == ds::TouchPhase::Moved || b.phase == ds::TouchPhase::Moved) {
            // Spreading the fingers from 300 to 320 pixels at sensitivity 0.1 moves the camera 2
            // units forward; closing them moves it back.
            moveCamera(PinchSensitivity * (d - touchDistance));
            keepWithinLimits();
            // Moved on after each step, so the next one applies only the new change in spacing.
            touchDistance = d;
        }
    }
    // No pull toward touchDistance afterwards: that is a finger spacing in pixels, and read as a
    // camera distance it would drag the camera into the car at rest or far out of the showroom.
    distance = rigToCamera();
}

}  // namespace game
