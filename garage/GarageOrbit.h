#pragma once

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace game {

class CameraRotate;
class TouchCam;

/// The garage's orbit camera, as the garage camera switches it: while it is on, the view belongs
/// to one rig at a time, the mouse rig on a desktop or the touch rig under a finger, whichever the
/// player's last input came from; switched off (while the camera glides to a station), to neither.
/// Each hand-over starts the rig from where the camera is, so the view never jumps. With no finger
/// on the screen for kTouchHoldSeconds the mouse rig takes the view back, so that its slow turn
/// when left alone works on a phone too.
class GarageOrbit : public ds::Component {
    DS_COMPONENT(GarageOrbit)
public:
    ds::Ref<CameraRotate> mouseRig;  ///< on the camera object
    ds::Ref<TouchCam> touchRig;      ///< turns its own object, the camera's parent
    bool touchInUse = false;         ///< the last input came from a finger
    static constexpr float kTouchHoldSeconds = 1.0f;

    static void describe(ds::TypeBuilder<GarageOrbit>& t);

protected:
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;

private:
    void handOver();
    float m_sinceTouch = 0.0f;
};

}  // namespace game
