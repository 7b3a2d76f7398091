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
    /// Vertical field of view on a landscape (16:9) screen, degrees. On narrower screens the
    /// camera on this object gets a taller one so the road ahead keeps its width, up to
    /// `maxFieldOfView`; on wider screens it is kept as it is.
    float landscapeFieldOfView = 60.0f;
    float maxFieldOfView = 100.0f;  ///< vertical, degrees

    void setTarget(SceneObject* newTarget);
    /// The view switches at once, without sweeping round the car.
    void setLookBehind(bool behind) { lookBehind = behind; }
    /// Jumps to the place without smoothing (after a respawn or a new target).
    void snap();

    /// Where the camera wants to be for a target at `position` heading `forward`.
    static Vec3 desiredPosition(const Vec3& position, const Vec3& forward, float distance, float height,
                                bool lookBehind);

    /// The vertical field of view for a screen of `aspect` (width / height): the one whose
    /// horizontal view matches a 16:9 screen's at `landscapeVertical`, never below
    /// `landscapeVertical` nor above `maxVertical`. Degrees.
    static float verticalFieldOfView(float landscapeVertical, float aspect, float maxVertical);
    /// The horizontal field of view a vertical one gives on a screen of `aspect`. Degrees.
    static float horizontalFieldOfView(float vertical, float aspect);

    static void describe(TypeBuilder<FollowCamera>& t);

protected:
    void onLateFrame() override;

private:
    void place(float blend);

    bool m_placedLookBehind = false;
};

}  // namespace ds
