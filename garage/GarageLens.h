#pragma once

#include "platform/core/Component.h"

namespace game {

/// On the garage camera: widens its vertical field of view on tall screens, so that a car framed
/// on a wide screen still fits across a narrow one. The horizontal field of view never drops below
/// `minHorizontalFov`; on screens wide enough the camera keeps `verticalFov`.
class GarageLens : public ds::Component {
    DS_COMPONENT(GarageLens)
public:
    float verticalFov = 60.0f;       ///< degrees, on wide screens
    float minHorizontalFov = 75.0f;  ///< degrees

    /// The vertical field of view for a screen of `aspect` (width / height).
    static float verticalFovFor(float aspect, float verticalFov, float minHorizontalFov);

    static void describe(ds::TypeBuilder<GarageLens>& t);

protected:
    void onLateFrame() override;
};

}  // namespace game
