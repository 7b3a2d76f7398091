// The gridded mesh must report exactly what Bullet's own tree walk reports: the same triangles in
// the same order for box queries, and the same ray hits in the same order.

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/core/Random.h"
#include "platform/physics/GriddedMeshShape.h"
#include "tests/platform/physics/IndexedMesh.h"

namespace ds::test {
namespace {

using detail::GriddedMeshShape;

/// A hilly 80 m square of 1.6 m cells and a strip of long, thin triangles crossing it on stilts,
/// as a road's cross-section makes them: leaves of every size, many spanning several cells.
struct Terrain {
    std::vector<float> positions;
    std::vector<int> indices;
    // Holds raw pointers into the two vectors above, so neither may grow after the constructor's
    // last line, and a copied Terrain would still read the first one's storage.
    btTriangleIndexVertexArray mesh;

    Terrain() {
        constexpr int kCells = 50;
        constexpr float kCell = 1.6f;
        for (int z = 0; z <= kCells; ++z) {
            for (int x = 0; x <= kCells; ++x) {
                const float px = static_cast<float>(x) * kCell - 40.0f;
                const float pz = static_cast<float>(z) * kCell - 40.0f;
                // A sine times a cosine keeps the hills within 1.5 m of y = 0, so the strip laid
                // later at y = 3.0 to 3.2 clears them everywhere.
                add(px, 1.5f * std::sin(px * 0.21f) * std::cos(pz * 0.17f), pz);
            }
        }
        for (int z = 0; z < kCells; ++z) {
            for (int x = 0; x < kCells; ++x) {
                // Vertices run row by row, 51 to a row. Cell x = 1, z = 2 has a = 103 and gives
                // triangles (103, 154, 104) and (104, 154, 155), both wound to face up.
                const int a = z * (kCells + 1) + x;
                triangle(a, a + kCells + 1, a + 1);
                triangle(a + 1, a + kCells + 1, a + kCells + 2);
            }
        }
        // The strip shares no vertices with the hills: its indices start after the 51 × 51 = 2601
        // already added.
        const int first = static_cast<int>(positions.size() / 3);
        for (int i = 0; i <= 60; ++i) {
            const float t = static_cast<float>(i) * 1.1f - 33.0f;
            // Each pair is a rung about 12 m long and only 1.1 m further along x than the last, so
            // one triangle crosses seven or more cells.
            add(t - 6.0f, 3.0f, t * 0.7f);
            add(t + 6.0f, 3.2f, t * 0.7f - 2.0f);
        }
        for (int i = 0; i < 60; ++i) {
            const int a = first + 2 * i;
            // This winding faces up like the hills'; the ray test filters back faces, so the other
            // winding would hide the strip from downward rays.
            triangle(a, a + 2, a + 1);
            triangle(a + 1, a + 2, a + 3);
        }
        // Comes last because it takes the vectors' data pointers and sizes as they are now.
        addIndexedPart(mesh, positions, indices);
    }
    void add(float x, float y, float z) { positions.insert(positions.end(), {x, y, z}); }
    void triangle(int a, int b, int c) { indices.insert(indices.end(), {a, b, c}); }
};

struct Reported {
    int part;
    int index;
    float vertices[9];
    friend bool operator==(const Reported& a, const Reported& b) {
        // Compares bits, without tolerance: a vertex off in its last place, or -0.0 against 0.0,
        // counts as a different triangle.
        return a.part == b.part && a.index == b.index && std::memcmp(a.vertices, b.vertices, sizeof a.vertices) == 0;
    }
};

struct Recorder : btTriangleCallback {
    std::vector<Reported> seen;
    void processTriangle(btVector3* triangle, int part, int index) override {
        Reported r{part, index, {}};
        for (int v = 0; v < 3; ++v) {
            // Copies x, y and z only; a btVector3 has a fourth component, which would otherwise
            // take part in the bitwise comparison.
            for (int k = 0; k < 3; ++k) r.vertices[3 * v + k] = triangle[v][k];
        }
        seen.push_back(r);
    }
};

/// Every hit a ray test reports, in order (the test is told every one counts).
struct AllHits : btCollisionWorld::RayResultCallback {
    struct Hit {
        int triangle;
        btScalar fraction;
        btVector3 normal;
    };
    std::vector<Hit> hits;
    // rayTestSingle reads these flags from the callback, so both shapes are tested under the same
    // back-face rule.
    AllHits() { m_flags = btTriangleRaycastCallback::kF_FilterBackfaces; }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool) override {
        hits.push_back(Hit{r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1, r.m_hitFraction,
                           r.m_hitNormalLocal});
        // This starts at 1 and is never lowered here, so a hit does not shorten the ray and
        // farther triangles are still reported.
        return m_closestHitFraction;
    }
};

struct GriddedMeshShapeTest : ::testing::Test {
    Terrain terrain;
    // The reference: Bullet's own tree, quantized and built at once. Both shapes read `terrain`,
    // which must stay declared before them so that it is built first and destroyed last.
    btBvhTriangleMeshShape plain{&terrain.mesh, true, true};
    GriddedMeshShape gridded{&terrain.mesh};
    Random random{5};

    btVector3 somewhere(float half) {
        return btVector3(random.range(-half, half), random.range(-3.0f, 6.0f), random.range(-half, half));
    }
};

TEST_F(GriddedMeshShapeTest, BoxQueriesReportBulletsTrianglesInBulletsOrder) {
    ASSERT_TRUE(gridded.gridded());
    int answered = 0;
    int found = 0;
    for (int i = 0; i < 3000; ++i) {
        // Wheel-sized to wider than several cells, and some beyond the mesh's edge.
        const float size = i % 3 == 0 ? random.range(0.05f, 1.0f) : random.range(0.5f, i % 3 == 1 ? 6.0f : 30.0f);
        // The mesh ends 40 m from the centre, so a box can be centred up to 6 m outside it.
        const btVector3 centre = somewhere(46.0f);
        const btVector3 half(random.range(0.2f, 1.0f) * size, random.range(0.2f, 1.0f) * size, size);
        Recorder bullet;
        Recorder ours;
        plain.processAllTriangles(&bullet, centre - half, centre + half);
        gridded.processAllTriangles(&ours, centre - half, centre + half);
        ASSERT_EQ(ours.seen, bullet.seen) << "query " << i;
        std::vector<int> nodes;
        // The comparison above holds whichever path the shape took, so the grid is asked directly
        // here to learn how often it can answer.
        if (gridded.leavesInBox(centre - half, centre + half, nodes)) {
            ++answered;
            found += static_cast<int>(nodes.size());
        }
    }
    // The grid itself answered most queries, many of them with triangles.
    EXPECT_GT(answered, 1500);
    EXPECT_GT(found, 3000);
}

TEST_F(GriddedMeshShapeTest, RaysReportBulletsHitsInBulletsOrder) {
    btCollisionObject plainObject;
    btCollisionObject griddedObject;
    plainObject.setCollisionShape(&plain);
    griddedObject.setCollisionShape(&gridded);
    btTransform placed(btQuaternion(btVector3(0, 1, 0), 0.4f), btVector3(1.5f, -0.5f, 2.0f));
    int answered = 0;
    int hits = 0;
    for (int i = 0; i < 3000; ++i) {
        // Suspension rays straight down, sensor rays along the ground, and any ray at all.
        const btVector3 from = somewhere(44.0f);
        btVector3 along;
        if (i % 3 == 0) {
            along = btVector3(0, -random.range(1.0f, 8.0f), 0);
        } else if (i % 3 == 1) {
            along = btVector3(random.range(-1.0f, 1.0f), random.range(-0.1f, 0.1f), random.range(-1.0f, 1.0f)) *
                    random.range(1.0f, 12.0f);
        } else {
            along = btVector3(random.range(-1.0f, 1.0f), random.range(-1.0f, 1.0f), random.range(-1.0f, 1.0f)) * 40.0f;
        }
        // Taken with i % 3, this pairs each kind of ray with both placements every six rays: i = 0
        // is a downward ray on the unmoved mesh, i = 3 one on the turned mesh.
        const btTransform transform = i % 2 == 0 ? btTransform::getIdentity() : placed;
        plainObject.setWorldTransform(transform);
        // rayTest is given no transform of its own, unlike rayTestSingle, so the object must carry
        // it.
        griddedObject.setWorldTransform(transform);
        const btTransform fromTrans(btQuaternion::getIdentity(), from);
        const btTransform toTrans(btQuaternion::getIdentity(), from + along);
        AllHits bullet;
        AllHits ours;
        btCollisionWorld::rayTestSingle(fromTrans, toTrans, &plainObject, &plain, transform, bullet);
        // When the grid declines, Bullet's walk fills the same recorder, so any hit added before
        // returning false would show up as a surplus.
        if (!gridded.rayTest(from, from + along, &griddedObject, ours)) {
            btCollisionWorld::rayTestSingle(fromTrans, toTrans, &griddedObject, &gridded, transform, ours);
        } else {
            ++answered;
        }
        // Must stop the test on a mismatch, since the loop below indexes both lists by the length
        // of one.
        ASSERT_EQ(ours.hits.size(), bullet.hits.size()) << "ray " << i;
        for (std::size_t h = 0; h < ours.hits.size(); ++h) {
            EXPECT_EQ(ours.hits[h].triangle, bullet.hits[h].triangle) << "ray " << i;
            EXPECT_EQ(ours.hits[h].fraction, bullet.hits[h].fraction) << "ray " << i;
            EXPECT_TRUE(ours.hits[h].normal == bullet.hits[h].normal) << "ray " << i;
        }
        hits += static_cast<int>(ours.hits.size());
    }
    // Two empty lists compare equal, so these floors keep the test from passing on rays that the
    // grid declined or that hit nothing.
    EXPECT_GT(answered, 1000);
    EXPECT_GT(hits, 500);
}

}  // namespace
}  // namespace ds::test
