#pragma once

// Private to platform/physics: a sphere against a triangle mesh, without Bullet's per-triangle
// algorithm objects.

#include <btBulletCollisionCommon.h>

namespace ds::detail {

/// Bullet's convex-against-mesh contact, for the one convex the game rolls on meshes: the
/// wheels' spheres. Bullet makes, runs and frees a sphere-against-triangle algorithm object for
/// every triangle a wheel meets, each step; this runs the same sphere-triangle test directly,
/// with the same bounds, the same manifold, and the same calls on the result in the same
/// order, so every contact point is Bullet's to the bit.
class SphereMeshAlgorithm : public btActivatingCollisionAlgorithm {
public:
    SphereMeshAlgorithm(const btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* body0,
                        const btCollisionObjectWrapper* body1, bool swapped);
    ~SphereMeshAlgorithm() override;

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& dispatchInfo, btManifoldResult* resultOut) override;
    btScalar calculateTimeOfImpact(btCollisionObject* body0, btCollisionObject* body1,
                                   const btDispatcherInfo& dispatchInfo, btManifoldResult* resultOut) override;
    void getAllContactManifolds(btManifoldArray& manifoldArray) override;

    /// Installs the algorithm for spheres against triangle meshes, either way round.
    static void registerWith(btCollisionDispatcher& dispatcher);

private:
    class Triangles;
    btPersistentManifold* m_manifold = nullptr;
    bool m_swapped = false;
};

}  // namespace ds::detail
