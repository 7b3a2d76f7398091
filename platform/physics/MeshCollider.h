#pragma once

#include <memory>

#include "platform/physics/Collider.h"
#include "platform/physics/TriangleMesh.h"

namespace ds {

/// A static triangle mesh (roads, terrain, walls). Only static use is supported: a mesh collider
/// under a RigidBody is left out of the world with an error in the log. The mesh is shared
/// and must not change while the collider uses it: assign a new one instead. A mesh that fails
/// TriangleMesh::validate is refused with an error naming the object.
class MeshCollider : public Collider {
    DS_COMPONENT(MeshCollider)
public:
    std::shared_ptr<const TriangleMesh> sharedMesh;

    detail::ShapeSpec shapeSpec() const override;
    bool hasShape(const detail::ShapeSpec& built) const override;
};

}  // namespace ds
