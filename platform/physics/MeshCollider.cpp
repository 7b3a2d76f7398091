#include "platform/physics/MeshCollider.h"

namespace ds {

DS_DEFINE_COMPONENT(MeshCollider, Collider)

detail::ShapeSpec MeshCollider::shapeSpec() const {
    detail::ShapeSpec desc;
    desc.kind = detail::ShapeSpec::Kind::Mesh;
    desc.mesh = sharedMesh.get();
    return desc;
}

}  // namespace ds
