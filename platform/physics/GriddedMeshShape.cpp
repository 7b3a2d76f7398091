/*
 * Answers box and ray queries on a static mesh from a flat grid of the leaves of Bullet's tree.
 * The constructor builds the grid once, and leaves it empty if the tree fails a check, so that
 * every query then goes to Bullet. A query is quantized as Bullet does it, collect gathers the
 * matching leaves into m_found in node order, and forEachTriangle reads their triangles and passes
 * them on. Rays first narrow those leaves to the ones whose box they cross. The scratch lists
 * belong to the shape, so one query must finish before the next starts on the same shape.
 */
#include "platform/physics/GriddedMeshShape.h"

#include <algorithm>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <LinearMath/btAabbUtil2.h>

namespace ds::detail {

namespace {

// Bullet quantizes each axis of the mesh's box to 16 bits; cells are a power of two of those
// units, at most 256 to an axis and at least kSmallestCell metres wide.
constexpr int kFinestShift = 8;
constexpr double kSmallestCell = 6.0;
// A query over more cells than this walks Bullet's tree instead: the grid's gain is for the
// small boxes of wheels and car bodies.
constexpr int kMostCells = 4;
// Below this many triangles Bullet's walk is already short.
constexpr int kFewestTriangles = 256;

// Shared faces count as contained, which matters because a parent's box often ends exactly where a
// child's does.
bool contains(const btQuantizedBvhNode& outer, const btQuantizedBvhNode& inner) {
    for (int i = 0; i < 3; ++i) {
        if (inner.m_quantizedAabbMin[i] < outer.m_quantizedAabbMin[i]) return false;
        if (inner.m_quantizedAabbMax[i] > outer.m_quantizedAabbMax[i]) return false;
    }
    return true;
}

}  // namespace

// The two flags ask for a quantized tree built at once, so it exists when buildGrid reads it. The
// user index is what of() recognises the shape by and must not be reused for anything else.
GriddedMeshShape::GriddedMeshShape(btStridingMeshInterface* mesh) : btBvhTriangleMeshShape(mesh, true, true) {
    setUserIndex(kTag);
    buildGrid();
}

// Every early return leaves m_rowStart empty, which is how gridded() reports that there is no
// grid.
void GriddedMeshShape::buildGrid() {
    btOptimizedBvh* tree = getOptimizedBvh();
    if (tree == nullptr || !tree->isQuantized()) return;
    const QuantizedNodeArray& nodes = tree->getQuantizedNodeArray();
    if (nodes.size() == 0) return;
    // An inner root's escape index is the size of the whole tree. A leaf keeps its triangle there
    // instead, so a lone leaf is counted as one node.
    const int end = nodes[0].isLeafNode() ? 1 : nodes[0].getEscapeIndex();
    if (end <= 0 || end > nodes.size()) return;

    // Walk the tree in node order, checking every node lies in its parent's box and its
    // subtree in its parent's range: then a leaf is reported exactly when its own box meets
    // the query, which is what the grid tests.
    struct Open {
        int node;
        int end;
    };
    // The inner nodes whose range still covers node i, outermost first; once finished ranges are
    // popped, the last one is the parent of i.
    std::vector<Open> open;
    std::vector<int> leaves;
    for (int i = 0; i < end; ++i) {
        while (!open.empty() && open.back().end <= i) open.pop_back();
        const btQuantizedBvhNode& node = nodes[i];
        if (!open.empty() && !contains(nodes[open.back().node], node)) return;
        if (node.isLeafNode()) {
            leaves.push_back(i);
            continue;
        }
        // The escape index is the subtree's size: node 5 with an index of 4 covers nodes 5 to 8
        // and ends at 9. A range running past its parent's would make the stack name the wrong
        // parent.
        const int subtreeEnd = i + node.getEscapeIndex();
        if (node.getEscapeIndex() < 1 || subtreeEnd > (open.empty() ? end : open.back().end)) return;
        open.push_back(Open{i, subtreeEnd});
    }
    if (static_cast<int>(leaves.size()) < kFewestTriangles) return;

    const btVector3 extent = getLocalAabbMax() - getLocalAabbMin();
    // The grid drops the thinnest axis, since it separates triangles least: flat ground, thin in
    // y, is divided along x and z.
    const int narrowest = extent.minAxis();
    m_axisA = narrowest == 0 ? 1 : 0;
    m_axisB = narrowest == 2 ? 1 : 2;
    const double widest = std::max(extent[m_axisA], extent[m_axisB]);
    // The longer axis sets the shift for both. At 1024 m, a shift of 8 gives cells of 4 m, below
    // the minimum, so it becomes 9: cells of 8 m, 128 to an axis. The limit of 16 leaves a single
    // cell.
    m_shift = kFinestShift;
    while (m_shift < 16 && static_cast<double>(1 << m_shift) / 65536.0 * widest < kSmallestCell) ++m_shift;
    m_cellsPerAxis = 65536 >> m_shift;

    // Counting sort of the leaves into every cell their box touches, in node order.
    const std::size_t cells = static_cast<std::size_t>(m_cellsPerAxis);
    std::vector<std::uint32_t> start(cells * cells + 1, 0);
    // Visits every cell a leaf's box touches, so a leaf across a border is listed in each. With
    // 128 cells per axis, cell (2, 5) is number 2 * 128 + 5 = 261.
    auto forCells = [&](const btQuantizedBvhNode& node, auto&& visit) {
        for (int a = node.m_quantizedAabbMin[m_axisA] >> m_shift; a <= node.m_quantizedAabbMax[m_axisA] >> m_shift; ++a) {
            for (int b = node.m_quantizedAabbMin[m_axisB] >> m_shift; b <= node.m_quantizedAabbMax[m_axisB] >> m_shift;
                 ++b) {
                visit(static_cast<std::size_t>(a) * cells + static_cast<std::size_t>(b));
            }
        }
    };
    // Counts go one place up so that the running sum turns them into starts: counts 2, 0, 3 become
    // 0, 2, 2, 5, and cell c occupies start[c] up to start[c + 1].
    for (int i : leaves) forCells(nodes[i], [&](std::size_t cell) { ++start[cell + 1]; });
    for (std::size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
    // The write positions are a copy because start is still needed for the row offsets below.
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    m_leaves.resize(start.back());
    for (int i : leaves) forCells(nodes[i], [&](std::size_t cell) { m_leaves[fill[cell]++] = i; });
    // Offsets kept per row, in 16 bits from the row's start.
    m_rowStart.resize(cells);
    // One offset more than there are cells in a row, so the end of the last cell can be read like
    // any other.
    m_cellStart.resize(cells * (cells + 1));
    for (std::size_t a = 0; a < cells; ++a) {
        m_rowStart[a] = start[a * cells];
        for (std::size_t b = 0; b <= cells; ++b) {
            const std::uint32_t offset = start[a * cells + b] - m_rowStart[a];
            // A row too full for 16-bit offsets gives up the whole grid; clearing m_rowStart is
            // what sends the queries to Bullet.
            if (offset > 0xffff) {
                m_rowStart.clear();
                m_cellStart.clear();
                m_leaves.clear();
                return;
            }
            m_cellStart[a * (cells + 1) + b] = static_cast<std::uint16_t>(offset);
        }
    }
    m_leaves.shrink_to_fit();
    m_tree = tree;
}

// On false, m_found still holds an earlier query's leaves and must not be read.
bool GriddedMeshShape::collect(const unsigned short* qmin, const unsigned short* qmax) const {
    const int a0 = qmin[m_axisA] >> m_shift;
    const int a1 = qmax[m_axisA] >> m_shift;
    const int b0 = qmin[m_axisB] >> m_shift;
    const int b1 = qmax[m_axisB] >> m_shift;
    // Two by two cells are still answered here; three by two are not.
    if ((a1 - a0 + 1) * (b1 - b0 + 1) > kMostCells) return false;
    const QuantizedNodeArray& nodes = m_tree->getQuantizedNodeArray();
    m_found.clear();
    for (int a = a0; a <= a1; ++a) {
        for (int b = b0; b <= b1; ++b) {
            const std::size_t row = static_cast<std::size_t>(a);
            const std::size_t at = row * static_cast<std::size_t>(m_cellsPerAxis + 1) + static_cast<std::size_t>(b);
            const int* leaf = m_leaves.data() + m_rowStart[row] + m_cellStart[at];
            const int* last = m_leaves.data() + m_rowStart[row] + m_cellStart[at + 1];
            for (; leaf != last; ++leaf) {
                const btQuantizedBvhNode& node = nodes[*leaf];
                const unsigned short* min = node.m_quantizedAabbMin;
                const unsigned short* max = node.m_quantizedAabbMax;
                // Bullet's quantized overlap test, term for term.
                if (qmin[0] > max[0] || qmax[0] < min[0] || qmin[2] > max[2] || qmax[2] < min[2] || qmin[1] > max[1] ||
                    qmax[1] < min[1]) {
                    // Sharing a cell does not mean touching: cells are coarser than the boxes, and
                    // the grid knows nothing of the third axis.
                    continue;
                }
                m_found.push_back(*leaf);
            }
        }
    }
    // A leaf spanning two of the cells was found twice, and the cells' lists interleave.
    if (a1 != a0 || b1 != b0) {
        // Lists 3, 9 and 5, 9 arrive as 3, 9, 5, 9 and leave as 3, 5, 9. A single cell needs none
        // of this, as its list was filled in node order.
        std::sort(m_found.begin(), m_found.end());
        m_found.erase(std::unique(m_found.begin(), m_found.end()), m_found.end());
    }
    return true;
}

bool GriddedMeshShape::leavesInBox(const btVector3& aabbMin, const btVector3& aabbMax, std::vector<int>& nodes) const {
    if (!gridded()) return false;
    unsigned short qmin[3];
    unsigned short qmax[3];
    // The last argument chooses the rounding, down for the lower corner and up for the upper, so
    // the quantized box does not shrink. Clamping to the tree's box keeps the cell indices within
    // the grid.
    m_tree->quantizeWithClamp(qmin, aabbMin, 0);
    m_tree->quantizeWithClamp(qmax, aabbMax, 1);
    if (!collect(qmin, qmax)) return false;
    nodes = m_found;
    return true;
}

void GriddedMeshShape::processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                                           const btVector3& aabbMax) const {
    auto* self = const_cast<GriddedMeshShape*>(this);
    // The grid stores node indices of the tree it was built from; if the shape now has another
    // tree, they mean nothing there.
    if (!gridded() || self->getOptimizedBvh() != m_tree) {
        btBvhTriangleMeshShape::processAllTriangles(callback, aabbMin, aabbMax);
        return;
    }
    unsigned short qmin[3];
    unsigned short qmax[3];
    m_tree->quantizeWithClamp(qmin, aabbMin, 0);
    m_tree->quantizeWithClamp(qmax, aabbMax, 1);
    if (!collect(qmin, qmax)) {
        btBvhTriangleMeshShape::processAllTriangles(callback, aabbMin, aabbMax);
        return;
    }
    forEachTriangle(m_found, [callback](btVector3* triangle, int part, int triangleIndex) {
        callback->processTriangle(triangle, part, triangleIndex);
    });
}

// Each triangle read as Bullet's own node callbacks read it.
template <class Visit>
void GriddedMeshShape::forEachTriangle(const std::vector<int>& found, Visit&& visit) const {
    if (found.empty()) return;
    auto* self = const_cast<GriddedMeshShape*>(this);
    const QuantizedNodeArray& nodes = self->getOptimizedBvh()->getQuantizedNodeArray();
    btStridingMeshInterface& mesh = *self->getMeshInterface();
    // The vertices are stored unscaled, so the mesh's scaling is applied to each one as it is
    // read.
    const btVector3& scaling = mesh.getScaling();
    btVector3 triangle[3];
    for (const int index : found) {
        const btQuantizedBvhNode& node = nodes[index];
        const int part = node.getPartId();
        const int triangleIndex = node.getTriangleIndex();
        const unsigned char* vertexBase = nullptr;
        int vertexCount = 0;
        PHY_ScalarType vertexType = PHY_FLOAT;
        int vertexStride = 0;
        const unsigned char* indexBase = nullptr;
        int indexStride = 0;
        int faceCount = 0;
        PHY_ScalarType indexType = PHY_INTEGER;
        mesh.getLockedReadOnlyVertexIndexBase(&vertexBase, vertexCount, vertexType, vertexStride, &indexBase,
                                              indexStride, faceCount, indexType, part);
        // Strides are in bytes: with a stride of 12, triangle 10 starts at byte 120.
        const unsigned char* face = indexBase + triangleIndex * indexStride;
        // Each corner goes into the slot of its own index, so the winding, and with it the
        // triangle's front side, is kept.
        for (int j = 2; j >= 0; j--) {
            int vertex = 0;
            switch (indexType) {
            case PHY_INTEGER: vertex = static_cast<int>(reinterpret_cast<const unsigned int*>(face)[j]); break;
            case PHY_SHORT: vertex = reinterpret_cast<const unsigned short*>(face)[j]; break;
            case PHY_UCHAR: vertex = face[j]; break;
            default: break;
            }
            if (vertexType == PHY_FLOAT) {
                const auto* v = reinterpret_cast<const float*>(vertexBase + vertex * vertexStride);
                triangle[j] = btVector3(v[0] * scaling.getX(), v[1] * scaling.getY(), v[2] * scaling.getZ());
            } else {
                const auto* v = reinterpret_cast<const double*>(vertexBase + vertex * vertexStride);
                triangle[j] = btVector3(btScalar(v[0]) * scaling.getX(), btScalar(v[1]) * scaling.getY(),
                                        btScalar(v[2]) * scaling.getZ());
            }
        }
        // The array is overwritten for the next triangle, so a visitor must copy what it wants to
        // keep. The vertex data stays locked until the visitor returns.
        visit(triangle, part, triangleIndex);
        mesh.unLockReadOnlyVertexBase(part);
    }
}

namespace {

/// What rayTestSingle hands a mesh's triangles: hits reported to the query's callback with the
/// normal in world space.
struct MeshRayCallback : btTriangleRaycastCallback {
    // Borrowed, like the object below, for the length of one ray test.
    btCollisionWorld::RayResultCallback* result;
    const btCollisionObject* object;
    btTransform objectTransform;

    MeshRayCallback(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback* resultCallback,
                    const btCollisionObject* collisionObject, const btTransform& transform)
        : btTriangleRaycastCallback(from, to, resultCallback->m_flags),
          result(resultCallback),
          object(collisionObject),
          objectTransform(transform) {}

    btScalar reportHit(const btVector3& hitNormalLocal, btScalar hitFraction, int partId, int triangleIndex) override {
        btCollisionWorld::LocalShapeInfo shapeInfo;
        shapeInfo.m_shapePart = partId;
        shapeInfo.m_triangleIndex = triangleIndex;
        const btVector3 hitNormalWorld = objectTransform.getBasis() * hitNormalLocal;
        btCollisionWorld::LocalRayResult rayResult(object, &shapeInfo, hitNormalWorld, hitFraction);
        // The flag says the normal is already in world space. The returned fraction becomes the
        // new limit for later triangles: a closest-hit query shortens the ray this way, while one
        // that collects all hits returns its limit unchanged.
        return result->addSingleResult(rayResult, true);
    }
};

}  // namespace

// Returns false only before anything has reached the callback, so the caller can then run Bullet's
// test without getting a hit twice.
bool GriddedMeshShape::rayTest(const btVector3& rayFrom, const btVector3& rayTo, const btCollisionObject* object,
                               btCollisionWorld::RayResultCallback& callback) const {
    auto* self = const_cast<GriddedMeshShape*>(this);
    if (!gridded() || self->getOptimizedBvh() != m_tree) return false;
    const btTransform& objectTransform = object->getWorldTransform();
    const btTransform worldToObject = objectTransform.inverse();
    // The test runs in the mesh's own space; a rigid transform keeps the hit fractions the same as
    // in the world.
    const btVector3 from = worldToObject * rayFrom;
    const btVector3 to = worldToObject * rayTo;

    // The ray's walk, as Bullet sets it up (a ray is a box cast of no extent).
    const btVector3 noExtent(0, 0, 0);
    btVector3 rayAabbMin = from;
    btVector3 rayAabbMax = from;
    rayAabbMin.setMin(to);
    rayAabbMax.setMax(to);
    rayAabbMin += noExtent;
    rayAabbMax += noExtent;
    unsigned short qmin[3];
    unsigned short qmax[3];
    m_tree->quantizeWithClamp(qmin, rayAabbMin, 0);
    m_tree->quantizeWithClamp(qmax, rayAabbMax, 1);
    if (!collect(qmin, qmax)) return false;
    // No leaf in reach is a full answer, a miss, and needs no second test by Bullet.
    if (m_found.empty()) return true;

    btVector3 direction = to - from;
    direction.safeNormalize();
    // The segment's length, as direction is a unit vector here: from the origin to (0, 0, -20) it
    // is 20.
    const btScalar lambdaMax = direction.dot(to - from);
    // From here on direction holds reciprocals, as btRayAabb2 expects, with a huge value in place
    // of a division by zero.
    for (int i = 0; i < 3; ++i) {
        direction[i] = direction[i] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / direction[i];
    }
    // Picks the box face the ray meets first on each axis: the upper one where it travels
    // downward.
    const unsigned int sign[3] = {direction[0] < 0.0, direction[1] < 0.0, direction[2] < 0.0};
    const QuantizedNodeArray& nodes = self->getOptimizedBvh()->getQuantizedNodeArray();
    m_crossed.clear();
    for (const int index : m_found) {
        const btQuantizedBvhNode& node = nodes[index];
        btVector3 bounds[2];
        bounds[0] = m_tree->unQuantize(node.m_quantizedAabbMin);
        bounds[1] = m_tree->unQuantize(node.m_quantizedAabbMax);
        bounds[0] -= noExtent;
        bounds[1] -= noExtent;
        btScalar param = 1.0;
        // Tested against the whole segment, not just up to the nearest hit so far. Leaves are kept
        // in node order.
        if (btRayAabb2(from, direction, sign, bounds, param, 0.0f, lambdaMax)) m_crossed.push_back(index);
    }
    MeshRayCallback triangles(from, to, &callback, object, objectTransform);
    // Starts from the query's current limit, so triangles beyond a hit already found on another
    // object are not reported.
    triangles.m_hitFraction = callback.m_closestHitFraction;
    forEachTriangle(m_crossed, [&triangles](btVector3* triangle, int part, int triangleIndex) {
        triangles.processTriangle(triangle, part, triangleIndex);
    });
    return true;
}

}  // namespace ds::detail
