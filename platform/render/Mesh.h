#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Result.h"
#include "platform/render/Matrix.h"

namespace ds {

/// A triangle mesh the game makes itself (procedural art), in the game's frame: +x right, +y up,
/// +z forward, left-handed. A triangle's front is the side from which its corners run clockwise,
/// so a mesh authored in the game's frame needs no winding change anywhere but the renderer's one
/// frame conversion. Per-vertex arrays are either empty or as long as `positions`: no normals means
/// flat shading, no uvs means (0, 0), no colours means white.
/// Meshes are immutable once shared (`std::shared_ptr<const Mesh>`), so a renderer may upload one
/// once and keep it for as long as the pointer lives.
struct Mesh {
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<Color> colors;
    std::vector<std::uint32_t> indices;  ///< three per triangle

    std::size_t vertexCount() const { return positions.size(); }
    std::size_t triangleCount() const { return indices.size() / 3; }

    /// Smooth normals from the triangles (area-weighted), replacing any there were.
    void computeNormals();
    /// Appends `other` with its vertices moved by `placement` (rotation and scale included);
    /// arrays the one side lacks are filled with their defaults so both stay consistent.
    void append(const Mesh& other, const Mat4& placement);
    /// Gives back the arrays' spare capacity (building by appends leaves up to half unused); for a
    /// mesh about to be shared, as it never grows again.
    void shrinkToFit();
    /// Axis-aligned bounds of the positions; both zero for an empty mesh.
    Vec3 boundsMin() const;
    Vec3 boundsMax() const;
    /// An error naming the mesh when arrays disagree in length or an index is out of range.
    Status validate() const;
};

}  // namespace ds
