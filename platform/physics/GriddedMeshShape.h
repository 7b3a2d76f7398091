#pragma once

// Private to platform/physics: a static triangle mesh whose box queries skip Bullet's tree walk.

#include <cstdint>
#include <vector>

#include <btBulletCollisionCommon.h>

namespace ds::detail {

/// Bullet's quantized-tree mesh with a grid over its leaves for box queries (every convex shape
/// touching the mesh asks one each step). Bullet's walk reports, in node order, the leaves whose
/// quantized box meets the quantized query, for every node's box holds its children's (checked
/// when the grid is built); the grid finds those same leaves, sorted back into node order, so the
/// triangles, their order and so every contact stay exactly Bullet's. Queries wider than a few
/// cells, and meshes too small to gain, go to Bullet's walk.
class GriddedMeshShape : public btBvhTriangleMeshShape {
public:
    explicit GriddedMeshShape(btStridingMeshInterface* mesh);

    /// The shape of a collision object as a gridded mesh, or nullptr (a type tag, not a cast).
    static const GriddedMeshShape* of(const btCollisionObject& object) {
        const btCollisionShape* shape = object.getCollisionShape();
        if (shape == nullptr || shape->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE ||
            shape->getUserIndex() != kTag) {
            return nullptr;
        }
        return static_cast<const GriddedMeshShape*>(shape);
    }

    void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                             const btVector3& aabbMax) const override;

    /// Whether box queries go through the grid (false: all go to Bullet's walk).
    bool gridded() const { return !m_rowStart.empty(); }
    /// Bullet's ray test of this mesh (as btCollisionWorld::rayTestSingle runs it on an object
    /// holding it), with the leaves the ray's walk would report found through the grid: a leaf
    /// whose box the ray crosses lies in boxes its ancestors hold, which the ray crosses too, in
    /// float arithmetic as well. False when the grid does not answer: then call Bullet's.
    bool rayTest(const btVector3& rayFrom, const btVector3& rayTo, const btCollisionObject* object,
                 btCollisionWorld::RayResultCallback& callback) const;

    /// The leaf nodes (in node order) a box query would report, or false when the grid does not
    /// answer it; for tests.
    bool leavesInBox(const btVector3& aabbMin, const btVector3& aabbMax, std::vector<int>& nodes) const;

private:
    static constexpr int kTag = 0x6d657368;
    void buildGrid();
    template <class Visit>
    void forEachTriangle(const std::vector<int>& nodes, Visit&& visit) const;
    bool collect(const unsigned short* qmin, const unsigned short* qmax) const;

    btOptimizedBvh* m_tree = nullptr;  // the tree the grid was built from
    int m_axisA = 0;                         // the two axes the grid spans
    int m_axisB = 2;
    int m_shift = 8;  // quantized units to a cell, as a shift
    int m_cellsPerAxis = 256;
    // The leaves of cell (a, b) are m_leaves[m_rowStart[a] + m_cellStart[a * cells + b] ..
    // m_rowStart[a] + m_cellStart[a * cells + b + 1]), leaf node indices in node order; a row
    // holds far fewer than 65,536.
    std::vector<std::uint32_t> m_rowStart;
    std::vector<std::uint16_t> m_cellStart;  // per row: cells + 1 offsets from the row's start
    std::vector<int> m_leaves;
    mutable std::vector<int> m_found;
    mutable std::vector<int> m_crossed;
};

}  // namespace ds::detail
