#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"

namespace game {

/// On the garage camera: widens its vertical field of view on tall screens, so that a car framed
/// on a wide screen still fits across a narrow one (the horizontal field of view never drops below
/// `minHorizontalFov`; on screens wide enough the camera keeps `verticalFov`), and while `panel` is
/// shown, shifts the picture into the largest part of the screen the panel leaves free, so the car
/// is seen beside the panel (right of it in landscape, above it in portrait), not under it.
class GarageLens : public ds::Component {
    DS_COMPONENT(GarageLens)
public:
    float verticalFov = 60.0f;       ///< degrees, on wide screens
    float minHorizontalFov = 75.0f;  ///< degrees
    ds::Ref<ds::SceneObject> panel;  ///< a screen-sized panel the car must not hide under
    float shiftRate = 6.0f;          ///< how fast the picture moves aside, per second

    /// The lens shift (fractions of the screen) that centres the largest free strip beside the
    /// panel's screen box (pixels, y up); none when the panel leaves no strip larger than itself.
    static ds::Vec2 shiftBeside(ds::Vec2 screen, ds::Vec2 panelMin, ds::Vec2 panelMax);

    /// The vertical field of view for a screen of `aspect` (width / height).
    static float verticalFovFor(float aspect, float verticalFov, float minHorizontalFov);

    static void describe(ds::TypeBuilder<GarageLens>& t);

protected:
    void onLateFrame() override;

private:
    ds::Vec2 m_shift{0.0f};
};

}  // namespace game
