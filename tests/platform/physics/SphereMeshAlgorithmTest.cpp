// Spheres rolling over a mesh must touch it exactly as with Bullet's own algorithms: the same
// manifolds, the same points in the same slots, to the bit.

#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include "platform/core/Random.h"
#include "platform/physics/GriddedMeshShape.h"
#include "platform/physics/SphereMeshAlgorithm.h"
#include "tests/platform/physics/IndexedMesh.h"

namespace ds::test {
namespace {

/// A bumpy 60 m square of 1.5 m cells.
struct Bumps {
    // The mesh interface keeps pointers into these two vectors rather than copies, so they must
    // not grow or move once the part is added, and must live as long as any shape using the mesh.
    std::vector<float> positions;
    std::vector<int> indices;
    btTriangleIndexVertexArray mesh;

    Bumps() {
        constexpr int kCells = 40;
        for (int z = 0; z <= kCells; ++z) {
            for (int x = 0; x <= kCells; ++x) {
                const float px = static_cast<float>(x) * 1.5f - 30.0f;
                const float pz = static_cast<float>(z) * 1.5f - 30.0f;
                // The two waves add up to at most 0.7 either way, a range the spheres' centres
                // stay within as they bob.
                positions.insert(positions.end(), {px, 0.4f * std::sin(px * 0.9f) + 0.3f * std::cos(pz * 1.3f), pz});
            }
        }
        for (int z = 0; z < kCells; ++z) {
            for (int x = 0; x < kCells; ++x) {
                // Vertices lie in rows of 41. For x = 2, z = 1, a is 43 and the vertex one row on
                // is 84, giving triangles (43, 84, 44) and (44, 84, 85). Both wind the same way,
                // with normals up.
                const int a = z * (kCells + 1) + x;
                indices.insert(indices.end(), {a, a + kCells + 1, a + 1, a + 1, a + kCells + 1, a + kCells + 2});
            }
        }
        addIndexedPart(mesh, positions, indices);
    }
};

/// A collision world of a mesh and a few spheres, with Bullet's algorithms or ours.
struct Scene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    // Both scenes use this same shape class, so the collision algorithm is the only thing that
    // differs between them.
    detail::GriddedMeshShape meshShape;
    btCollisionObject ground;
    // Held by pointer so that addresses stay put while the vectors grow: the world keeps raw
    // pointers to the objects, and the objects to their shapes.
    std::vector<std::unique_ptr<btSphereShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> spheres;

    Scene(btStridingMeshInterface* mesh, bool ours, const btTransform& meshPlace) : meshShape(mesh) {
        // Bullet picks a pair's algorithm when it first processes the pair and then keeps it, so
        // registration has to come before any detection.
        if (ours) detail::SphereMeshAlgorithm::registerWith(dispatcher);
        ground.setCollisionShape(&meshShape);
        ground.setWorldTransform(meshPlace);
        world.addCollisionObject(&ground);
        for (int i = 0; i < 6; ++i) {
            // Radii run from 0.3 to 0.8.
            shapes.push_back(std::make_unique<btSphereShape>(0.3f + 0.1f * static_cast<float>(i)));
            spheres.push_back(std::make_unique<btCollisionObject>());
            spheres.back()->setCollisionShape(shapes.back().get());
            world.addCollisionObject(spheres.back().get());
        }
    }
};

// Manifolds are paired by index, which works because both scenes add their objects in the same
// order. The counts are asserted first, since the loops index both sides by Bullet's count.
void expectSameManifolds(btCollisionDispatcher& bullet, btCollisionDispatcher& ours, int step) {
    ASSERT_EQ(ours.getNumManifolds(), bullet.getNumManifolds()) << "step " << step;
    for (int m = 0; m < bullet.getNumManifolds(); ++m) {
        const btPersistentManifold& a = *bullet.getManifoldByIndexInternal(m);
        const btPersistentManifold& b = *ours.getManifoldByIndexInternal(m);
        ASSERT_EQ(b.getNumContacts(), a.getNumContacts()) << "step " << step << " manifold " << m;
        for (int p = 0; p < a.getNumContacts(); ++p) {
            const btManifoldPoint& x = a.getContactPoint(p);
            const btManifoldPoint& y = b.getContactPoint(p);
            // Exact equality, with no tolerance. Equal life times also show that a point was kept
            // over the same steps, not dropped and found again.
            EXPECT_TRUE(x.m_positionWorldOnA == y.m_positionWorldOnA && x.m_positionWorldOnB == y.m_positionWorldOnB &&
                        x.m_normalWorldOnB == y.m_normalWorldOnB && x.m_distance1 == y.m_distance1 &&
                        x.m_index0 == y.m_index0 && x.m_index1 == y.m_index1 && x.m_partId1 == y.m_partId1 &&
                        x.m_lifeTime == y.m_lifeTime && x.m_combinedFriction == y.m_combinedFriction)
                << "step " << step << " manifold " << m << " point " << p;
        }
    }
}

TEST(SphereMeshAlgorithmTest, RollingSpheresTouchTheMeshAsWithBulletsAlgorithms) {
    Bumps bumps;
    // A turned and shifted mesh makes local and world coordinates differ, which the identity
    // placement would not show.
    const btTransform place(btQuaternion(btVector3(0, 1, 0), 0.3f), btVector3(0.5f, -0.2f, 1.0f));
    for (const btTransform& meshPlace : {btTransform::getIdentity(), place}) {
        Scene bullet(&bumps.mesh, false, meshPlace);
        Scene ours(&bumps.mesh, true, meshPlace);
        // Seeded anew for each placement, so the spheres follow the same paths over both.
        Random random{3};
        std::vector<btVector3> at;
        std::vector<btVector3> velocity;
        for (std::size_t i = 0; i < bullet.spheres.size(); ++i) {
            at.emplace_back(random.range(-20.0f, 20.0f), 0.5f, random.range(-20.0f, 20.0f));
            // Distance per step, not per second. At 0.6 a sphere starting at x = 0 passes the mesh
            // edge at 30 after 50 steps, so later steps may have fewer points to compare.
            velocity.emplace_back(random.range(-0.6f, 0.6f), 0.0f, random.range(-0.6f, 0.6f));
        }
        int touching = 0;
        for (int step = 0; step < 300; ++step) {
            for (std::size_t i = 0; i < at.size(); ++i) {
                at[i] += velocity[i];
                // Up and down through the surface, so points come, stay and go.
                at[i].setY(0.2f + 0.5f * std::sin(0.11f * static_cast<float>(step) + static_cast<float>(i)));
                // Turning a sphere leaves its surface unchanged but carries along the contact
                // points stored in its local frame, so old points drift and have to be refreshed
                // or dropped.
                const btTransform t(btQuaternion(btVector3(1, 0, 0), 0.05f * static_cast<float>(step)), at[i]);
                bullet.spheres[i]->setWorldTransform(t);
                ours.spheres[i]->setWorldTransform(t);
            }
            // Detection only: contacts push nothing, so the spheres stay on their set paths in
            // both worlds. Manifolds persist from step to step, which makes the history part of
            // what is compared.
            bullet.world.performDiscreteCollisionDetection();
            ours.world.performDiscreteCollisionDetection();
            expectSameManifolds(bullet.dispatcher, ours.dispatcher, step);
            // Checks for any failure, not just fatal ones, because the field comparison is an
            // EXPECT and a difference could carry on through later steps.
            if (::testing::Test::HasFailure()) return;
            for (int m = 0; m < bullet.dispatcher.getNumManifolds(); ++m) {
                // A point is counted once for every step it lasts. Bullet's side is enough, as the
                // counts have just been found equal.
                touching += bullet.dispatcher.getManifoldByIndexInternal(m)->getNumContacts();
            }
        }
        // Enough points came and went to have compared something (about 470-760 here, by
        // compiler and placement).
        EXPECT_GT(touching, 300) << "touching " << touching;
    }
}

}  // namespace
}  // namespace ds::test
