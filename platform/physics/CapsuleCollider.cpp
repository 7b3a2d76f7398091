/*
 * Describes a capsule to the physics layer as a ShapeSpec and tells whether a spec built earlier
 * still matches the current fields.
 */
#include "platform/physics/CapsuleCollider.h"

namespace ds {

DS_DEFINE_COMPONENT(CapsuleCollider, Collider)

void CapsuleCollider::describe(TypeBuilder<CapsuleCollider>& t) {
    t.field("center", &CapsuleCollider::center)
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
}

// Values are copied as set: a direction outside 0 to 2 or a height below two radii is not
// corrected here.
detail::ShapeSpec CapsuleCollider::shapeSpec() const {
    detail::ShapeSpec desc;
    desc.kind = detail::ShapeSpec::Kind::Capsule;
    desc.center = center;
    desc.radius = radius;
    desc.height = height;
    desc.direction = direction;
    return desc;
}

bool CapsuleCollider::hasShape(const detail::ShapeSpec& built) const {
    return built.kind == detail::ShapeSpec::Kind::Capsule && built.center == center && built.radius == radius &&
           built.height == height && built.direction == direction;
}

}  // namespace ds
