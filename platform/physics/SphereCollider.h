#pragma once

#include "platform/physics/Collider.h"

namespace ds {

/// A sphere: `center` in the object's local space and `radius` in metres (scaled by the largest
/// of the object's world scale components).
class SphereCollider : public Collider {
    DS_COMPONENT(SphereCollider)
public:
    Vec3 center{0.0f};
    float radius = 0.5f;

    static void describe(TypeBuilder<SphereCollider>& t);
    detail::ShapeSpec shapeSpec() const override;
    bool hasShape(const detail::ShapeSpec& built) const override;
};

}  // namespace ds
