#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"
#include "platform/widgets/QuatField.h"

namespace game {

/// A mouse-driven orbit camera: drag with the left button to orbit, the wheel (or middle button
/// with left Alt and Control) to zoom, and a slow automatic turn after a short idle time. Every
/// step uses the fixed 0.02 per frame, not the frame time. Angles in degrees, distances in world
/// units.
class CameraRotate : public ds::Component {
    DS_COMPONENT(CameraRotate)
public:
    static constexpr float kStep = 0.02f;

    ds::Ref<ds::SceneObject> targetObject;  ///< orbit centre; made at Init when absent
    ds::Vec3 targetOffset{0.0f};
    float averageDistance = 5.0f;
    float maxDistance = 20.0f;
    float minDistance = 0.6f;
    float xSpeed = 200.0f;
    float ySpeed = 200.0f;
    std::int32_t yMinLimit = -80;
    std::int32_t yMaxLimit = 80;
    std::int32_t zoomSpeed = 40;
    float panSpeed = 0.3f;  ///< nothing reads it
    float zoomDampening = 5.0f;
    /// Idle time before the automatic turn, counted in steps of 0.02 per frame; <= 0 turns it off.
    float rotateOnOff = 1.0f;
    float xDeg = 0.0f;
    float yDeg = 0.0f;
    float currentDistance = 0.0f;
    float desiredDistance = 0.0f;
    ds::Quat currentRotation{1.0f, 0.0f, 0.0f, 0.0f};
    ds::Quat desiredRotation{1.0f, 0.0f, 0.0f, 0.0f};
    ds::Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    ds::Vec3 position{0.0f};
    float idleTimer = 0.0f;
    float idleSmooth = 0.0f;

    /// Re-initialises the orbit from the object's current placement: its yaw and pitch, at
    /// `averageDistance` from the centre.
    void Init();

    /// Wraps a pitch once into -360..360, then clamps it to min..max.
    static float ClampAngle(float angle, float min, float max);

    static void describe(ds::TypeBuilder<CameraRotate>& t);

protected:
    void onStart() override;
    void onEnable() override;
    void onLateFrame() override;

private:
    bool m_initialised = false;
};

}  // namespace game
