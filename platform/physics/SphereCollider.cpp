/*
 * Describes the sphere to the physics code as a ShapeSpec and tells whether a spec built earlier
 * still fits the fields.
 */
#include "platform/physics/SphereCollider.h"

namespace ds {

DS_DEFINE_COMPONENT(SphereCollider, Collider)

void SphereCollider::describe(TypeBuilder<SphereCollider>& t) {
    t.field("center", &SphereCollider::center).field("radius", &SphereCollider::radius);
}

detail::ShapeSpec SphereCollider::shapeSpec() const {
    detail::ShapeSpec desc;
    desc.kind = detail::ShapeSpec::Kind::Sphere;
    desc.center = center;
    desc.radius = radius;
    return desc;
}

// Compares exactly, so the slightest change of centre or radius counts as another shape.
bool SphereCollider::hasShape(const detail::ShapeSpec& built) const {
    return built.kind == detail::ShapeSpec::Kind::Sphere && built.center == center && built.radius == radius;
}

}  // namespace ds
