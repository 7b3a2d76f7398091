#pragma once

#include <vector>

#include <btBulletCollisionCommon.h>

namespace ds::test {

/// Hands Bullet a mesh part over `positions` (x, y, z per vertex) and `indices` (three per
/// triangle); both must outlive `mesh`, which only points at them.
inline void addIndexedPart(btTriangleIndexVertexArray& mesh, const std::vector<float>& positions,
                           const std::vector<int>& indices) {
    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(indices.size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(indices.data());
    part.m_triangleIndexStride = 3 * sizeof(int);
    part.m_numVertices = static_cast<int>(positions.size() / 3);
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(positions.data());
    part.m_vertexStride = 3 * sizeof(float);
    mesh.addIndexedMesh(part, PHY_INTEGER);
}

}  // namespace ds::test
