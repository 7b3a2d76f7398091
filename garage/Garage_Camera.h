#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"

namespace game {

/// Glides the garage camera between fixed stations while it looks at one point, and switches the
/// orbit camera off while it glides and on again when it rests at its station, so the player's
/// orbiting starts from where the glide ended.
class Garage_Camera : public ds::Component {
    DS_COMPONENT(Garage_Camera)
public:
    /// The orbit camera switched off and on: any component (in the garage, the rig hand-over).
    ds::Ref<ds::Component> OrbitCam;
    ds::Ref<ds::SceneObject> target;         ///< looked at
    ds::Ref<ds::SceneObject> currentTarget;  ///< station moved to; the first at start
    ds::Ref<ds::SceneObject> mainCam;        ///< nothing reads it
    float smoothTime = 0.3f;                 ///< approach rate, per second
    ds::Vec3 velocity{0.0f};                 ///< nothing reads it
    std::vector<ds::Ref<ds::SceneObject>> points;
    bool changeCam = false;  ///< true while the fixed camera is in use: gliding
    /// Within this distance of its station (world units) the camera rests and the orbit takes over.
    static constexpr float kRestDistance = 0.01f;

    /// Glides to station `id` (the orbit camera is off until the camera rests there).
    void SwitchTarget(std::int32_t id);
    void ChangeToFixedCamera();
    void EnableOrbitCamera();

    static void describe(ds::TypeBuilder<Garage_Camera>& t);

protected:
    void onStart() override;
    void onFrame() override;
};

}  // namespace game
