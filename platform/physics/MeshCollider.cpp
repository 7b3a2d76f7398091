/*
 * Describes a mesh collider by its mesh's address, so hasShape notices a newly assigned mesh but
 * not changes made inside one.
 */
#include "platform/physics/MeshCollider.h"

namespace ds {

DS_DEFINE_COMPONENT(MeshCollider, Collider)

detail::ShapeSpec MeshCollider::shapeSpec() const {
    detail::ShapeSpec desc;
    desc.kind = detail::ShapeSpec::Kind::Mesh;
    desc.mesh = sharedMesh.get();
    return desc;
}

bool MeshCollider::hasShape(const detail::ShapeSpec& built) const {
    return built.kind == detail::ShapeSpec::Kind::Mesh && built.mesh == sharedMesh.get();
}

}  // namespace ds
