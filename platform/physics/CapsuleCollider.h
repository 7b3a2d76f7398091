#pragma once

#include "platform/physics/Collider.h"

namespace ds {

/// A capsule along local axis `direction` (0 x, 1 y, 2 z): `height` end to end including the two
/// hemispherical caps (never less than 2 · radius), `radius` in metres.
class CapsuleCollider : public Collider {
    DS_COMPONENT(CapsuleCollider)
public:
    Vec3 center{0.0f};
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;

    static void describe(TypeBuilder<CapsuleCollider>& t);
    detail::ShapeSpec shapeSpec() const override;
    bool hasShape(const detail::ShapeSpec& built) const override;
};

}  // namespace ds
