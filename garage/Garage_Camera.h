#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"

namespace ds {
class OrbitCamera;
}

namespace game {

/// Glides the garage camera between fixed stations while it looks at one point, and switches the
/// platform's orbit camera off (fixed camera) and on.
class Garage_Camera : public ds::Component {
    DS_COMPONENT(Garage_Camera)
public:
    ds::Ref<ds::OrbitCamera> OrbitCam;
    ds::Ref<ds::SceneObject> target;         ///< looked at
    ds::Ref<ds::SceneObject> currentTarget;  ///< station moved to; the first at start
    ds::Ref<ds::SceneObject> mainCam;        ///< nothing reads it
    float smoothTime = 0.3f;                 ///< approach rate, per second
    ds::Vec3 velocity{0.0f};                 ///< nothing reads it
    std::vector<ds::Ref<ds::SceneObject>> points;
    bool changeCam = false;  ///< true while the fixed camera is in use

    void SwitchTarget(std::int32_t id);
    void ChangeToFixedCamera();
    void EnableOrbitCamera();

    static void describe(ds::TypeBuilder<Garage_Camera>& t);

protected:
    void onStart() override;
    void onFrame() override;
};

}  // namespace game
