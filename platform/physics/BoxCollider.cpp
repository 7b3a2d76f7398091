/*
 * Describes a box to the physics layer as a ShapeSpec and tells whether a spec built earlier still
 * matches the current fields.
 */
#include "platform/physics/BoxCollider.h"

namespace ds {

DS_DEFINE_COMPONENT(BoxCollider, Collider)

void BoxCollider::describe(TypeBuilder<BoxCollider>& t) {
    t.field("center", &BoxCollider::center).field("size", &BoxCollider::size);
}

detail::ShapeSpec BoxCollider::shapeSpec() const {
    detail::ShapeSpec desc;
    desc.kind = detail::ShapeSpec::Kind::Box;
    desc.center = center;
    desc.size = size;
    return desc;
}

bool BoxCollider::hasShape(const detail::ShapeSpec& built) const {
    // Compares exactly, and must cover each field that shapeSpec() fills in.
    return built.kind == detail::ShapeSpec::Kind::Box && built.center == center && built.size == size;
}

}  // namespace ds
