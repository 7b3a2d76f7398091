#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"

namespace ds {

/// The camera package's orbit camera: while the left mouse button is held, dragging turns its
/// object around `target` at `distance`; the wheel moves it in and out. Switching the component
/// off leaves the object where it is, so another controller can take over; switching it on again
/// carries on from the object's current placement.
class OrbitCamera : public Component {
    DS_COMPONENT(OrbitCamera)
public:
    Ref<SceneObject> target;
    float distance = 6.0f;      ///< world units from the target
    float minDistance = 2.0f;   ///< world units
    float maxDistance = 15.0f;  ///< world units
    float xSpeed = 120.0f;      ///< degrees of yaw per unit of "Mouse X"
    float ySpeed = 120.0f;      ///< degrees of pitch per unit of "Mouse Y"
    float yMinLimit = -10.0f;   ///< lowest pitch, degrees
    float yMaxLimit = 80.0f;    ///< highest pitch, degrees
    float zoomSpeed = 5.0f;     ///< world units per unit of "Mouse ScrollWheel"

    float yaw() const { return m_yaw; }
    float pitch() const { return m_pitch; }

    static void describe(TypeBuilder<OrbitCamera>& t);

protected:
    void onEnable() override;
    void onLateFrame() override;

private:
    float m_yaw = 0.0f;
    float m_pitch = 0.0f;
};

}  // namespace ds
