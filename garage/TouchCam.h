#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"

namespace game {

/// A touch-driven orbit rig on the component's own object: one finger turns the rig (pitch kept
/// within 0..90 degrees), two fingers pinch `Camera` in and out along its forward axis, between
/// kPinchNear and kPinchFar of the distance it rested at when the rig started (outside the car,
/// inside the showroom).
class TouchCam : public ds::Component {
    DS_COMPONENT(TouchCam)
public:
    ds::Ref<ds::SceneObject> CameraRig;  ///< orbit centre
    ds::Ref<ds::SceneObject> Camera;     ///< moved along its own forward axis
    float TouchSensitivity = 0.05f;      ///< degrees per pixel
    float PinchSensitivity = 0.1f;       ///< world units per pixel
    float Senstivity = 0.0f;             ///< nothing reads it
    float ScrollSentivity = 0.0f;        ///< nothing reads it
    float distance = 0.0f;               ///< rig to camera, world units
    float Dist = 0.0f;                   ///< nothing reads it
    float xrot = 0.0f;                   ///< pitch, degrees
    float yrot = 0.0f;                   ///< yaw, degrees
    ds::Vec2 touchStart{0.0f};
    ds::Vec2 touchEnd{0.0f};
    float touchDistance = 0.0f;  ///< between two fingers at the last pinch step, pixels
    static constexpr float kPinchNear = 0.6f;
    static constexpr float kPinchFar = 1.6f;

    static void describe(ds::TypeBuilder<TouchCam>& t);

protected:
    void onStart() override;
    void onFrame() override;

private:
    float rigToCamera() const;
    /// Puts the camera back within the pinch limits along the line from the rig.
    void keepWithinLimits();
    float m_restDistance = 0.0f;
};

}  // namespace game
