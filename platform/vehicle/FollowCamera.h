#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace ds {

class SceneObject;

/// Moves its own object (the camera's) behind and above a target with smoothing, looking at the
/// target; with `lookBehind` it sits in front of the target looking back. The target can be set
/// at any time; with none the camera stays where it is.
class FollowCamera : public Component {
    DS_COMPONENT(FollowCamera)
public:
    Ref<SceneObject> target;
    float distance = 6.0f;          ///< m behind the target, along its level heading
    float height = 2.2f;            ///< m above the target
    float lookAtHeight = 1.0f;      ///< m above the target's origin that the camera aims at
    float positionSmoothing = 8.0f; ///< 1/s: how fast the camera closes on its place
    bool lookBehind = false;

    void setTarget(SceneObject* newTarget);
    /// The view switches at once, without sweeping round the car.
    void setLookBehind(bool behind) { lookBehind = behind; }
    /// Jumps to the place without smoothing (after a respawn or a new target).
    void snap();

    /// Where the camera wants to be for a target at `position` heading `forward`.
    static Vec3 desiredPosition(const Vec3& position, const Vec3& forward, float distance, float height,
                                bool lookBehind);

    static void describe(TypeBuilder<FollowCamera>& t);

protected:
    void onLateFrame() override;

private:
    void place(float blend);

    bool m_placedLookBehind = false;
};

}  // namespace ds
