/*
 * Checks that a mesh's indices and positions are usable, and builds flat grids of triangles.
 */
#include "platform/physics/TriangleMesh.h"

#include <cmath>

#include <fmt/format.h>

namespace ds {

// Stops at the first fault found and names it; an empty mesh passes.
Status TriangleMesh::validate(const std::string& name) const {
    if (indices.size() % 3 != 0) {
        return Error{fmt::format("{}: mesh has {} indices, not a multiple of 3", name, indices.size())};
    }
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (indices[i] >= positions.size()) {
            return Error{fmt::format("{}: index {} is {}, past the {} positions", name, i, indices[i], positions.size())};
        }
    }
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const Vec3& p = positions[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            return Error{fmt::format("{}: position {} is not finite", name, i)};
        }
    }
    return okStatus();
}

TriangleMesh TriangleMesh::flatGrid(int cells, float cellSize) {
    TriangleMesh mesh;
    // Centres the grid on the origin: 2 cells of size 1 run from -1 to 1, with 3 vertices a side.
    const float half = 0.5f * static_cast<float>(cells) * cellSize;
    for (int z = 0; z <= cells; ++z) {
        for (int x = 0; x <= cells; ++x) {
            mesh.positions.push_back({static_cast<float>(x) * cellSize - half, 0.0f, static_cast<float>(z) * cellSize - half});
        }
    }
    // Vertices lie row by row along x, so a step in z skips cells + 1 of them.
    const auto at = [cells](int x, int z) { return static_cast<std::uint32_t>(z * (cells + 1) + x); };
    for (int z = 0; z < cells; ++z) {
        for (int x = 0; x < cells; ++x) {
            // The winding makes both normals point to +y. With 2 cells, the first square gives 0,
            // 3, 4 and 0, 4, 1.
            mesh.indices.insert(mesh.indices.end(), {at(x, z), at(x, z + 1), at(x + 1, z + 1)});
            mesh.indices.insert(mesh.indices.end(), {at(x, z), at(x + 1, z + 1), at(x + 1, z)});
        }
    }
    return mesh;
}

}  // namespace ds
