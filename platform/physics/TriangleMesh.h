#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Result.h"

namespace ds {

/// Geometry of a static mesh collider: vertex positions (metres, in the collider object's local
/// space) and triangles as index triples. A triangle's front is the side from which its corners
/// a, b, c run clockwise (the game's left-handed convention): the plain cross product
/// (b − a) × (c − a) points out of the front. Contacts are two-sided; ray casts see front faces
/// only, so a ray that starts inside a closed mesh does not report it.
struct TriangleMesh {
    std::vector<Vec3> positions;
    std::vector<std::uint32_t> indices;  ///< three per triangle

    std::size_t triangleCount() const { return indices.size() / 3; }

    /// Ok, or why the mesh cannot be used (index count, an index past the positions, a
    /// non-finite position); `name` prefixes the message.
    Status validate(const std::string& name) const;

    /// A flat square ground of `cells` × `cells` square cells of `cellSize` metres at y = 0,
    /// centred on the origin, facing up.
    static TriangleMesh flatGrid(int cells, float cellSize);
};

}  // namespace ds
