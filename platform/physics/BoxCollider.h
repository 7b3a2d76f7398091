#pragma once

#include "platform/physics/Collider.h"

namespace ds {

/// A box: `center` and full edge lengths `size` in the object's local space (scaled by the
/// object's world scale).
class BoxCollider : public Collider {
    DS_COMPONENT(BoxCollider)
public:
    Vec3 center{0.0f};
    Vec3 size{1.0f};

    static void describe(TypeBuilder<BoxCollider>& t);
    detail::ShapeSpec shapeSpec() const override;
    bool hasShape(const detail::ShapeSpec& built) const override;
};

}  // namespace ds
