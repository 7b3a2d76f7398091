/*
 * Collides a sphere with a triangle mesh and gathers the contacts of all its triangles in one
 * manifold. processCollision sorts the pair into sphere and mesh, then lets the mesh hand the
 * triangles near the sphere's bounds to a Triangles callback. Each triangle passes a box test and
 * a plane test before the exact test, which reports its contacts through the shared result. The
 * manifold lives as long as the algorithm object, so contacts carry over from step to step.
 * registerWith installs one creator for each order of the pair.
 */
#include "platform/physics/SphereMeshAlgorithm.h"

#include <new>

#include <BulletCollision/CollisionDispatch/SphereTriangleDetector.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

namespace ds::detail {

// The calls below follow btConvexConcaveCollisionAlgorithm, its triangle callback and the
// sphere-triangle algorithm step by step; only the algorithm object per triangle is left out.

/// What the mesh hands each triangle near the sphere.
class SphereMeshAlgorithm::Triangles : public btTriangleCallback {
public:
    // Borrows all its pointers and lives on the stack of one processCollision call. The bounds are
    // worked out here because the mesh query needs them before the first triangle arrives.
    Triangles(btDispatcher* dispatcher, btPersistentManifold* manifold, const btCollisionObjectWrapper* sphere,
              const btCollisionObjectWrapper* mesh, const btDispatcherInfo& dispatchInfo, btManifoldResult* result,
              btScalar triangleMargin)
        : m_dispatcher(dispatcher),
          m_manifold(manifold),
          m_sphere(sphere),
          m_mesh(mesh),
          m_dispatchInfo(&dispatchInfo),
          m_result(result),
          m_triangleMargin(triangleMargin) {
        // The sphere's bounds in the mesh's frame, grown by the triangles' margin and the
        // closest-point distance (not the contact threshold: Bullet leaves that out too).
        btTransform sphereInMesh;
        // Triangles arrive in the mesh's own coordinates, so the sphere is brought there: with no
        // rotation, a mesh at x = 10 and a sphere at x = 12 put it at x = 2.
        sphereInMesh = m_mesh->getWorldTransform().inverse() * m_sphere->getWorldTransform();
        m_sphere->getCollisionShape()->getAabb(sphereInMesh, m_aabbMin, m_aabbMax);
        // With a margin of 0.04 and no closest-point distance, a sphere of radius 0.5 at the
        // mesh's origin gets a box from -0.54 to 0.54 on each axis.
        const btScalar extraMargin = triangleMargin + result->m_closestPointDistanceThreshold;
        const btVector3 extra(extraMargin, extraMargin, extraMargin);
        m_aabbMax += extra;
        m_aabbMin -= extra;
        // Turns world directions into the sphere's frame for the support points in beyondPlane.
        m_sphereBasisInverse = m_sphere->getWorldTransform().getBasis().inverse();
    }

    const btVector3& aabbMin() const { return m_aabbMin; }
    const btVector3& aabbMax() const { return m_aabbMax; }

    void processTriangle(btVector3* triangle, int partId, int triangleIndex) override {
        // The mesh's walk can hand over triangles that miss the box; this cheap test drops them
        // before any vertex is transformed.
        if (!TestTriangleAgainstAabb2(triangle, m_aabbMin, m_aabbMax)) return;
        if (beyondPlane(triangle)) return;
        // Shape and wrapper live only for this call, so nothing may keep a pointer to them after
        // it returns.
        btTriangleShape shape(triangle[0], triangle[1], triangle[2]);
        shape.setMargin(m_triangleMargin);
        // The wrapper carries the mesh's collision object and transform, so contacts are credited
        // to the mesh and the triangle stays in its coordinates.
        btCollisionObjectWrapper triangleWrap(m_mesh, &shape, m_mesh->getCollisionObject(), m_mesh->getWorldTransform(),
                                              partId, triangleIndex);
        const btCollisionObjectWrapper* kept = nullptr;
        // The result has its own body order, which need not be sphere first. The triangle must
        // stand in on the mesh's side, and its part and index must go to that same side.
        const bool meshFirst = m_result->getBody0Internal() == m_mesh->getCollisionObject();
        if (meshFirst) {
            kept = m_result->getBody0Wrap();
            m_result->setBody0Wrap(&triangleWrap);
            m_result->setShapeIdentifiersA(partId, triangleIndex);
        } else {
            kept = m_result->getBody1Wrap();
            m_result->setBody1Wrap(&triangleWrap);
            m_result->setShapeIdentifiersB(partId, triangleIndex);
        }
        if (m_result->m_closestPointDistanceThreshold > 0) {
            // Closest-point queries keep Bullet's own algorithm, made for this triangle.
            btCollisionAlgorithm* algorithm =
                m_dispatcher->findAlgorithm(m_sphere, &triangleWrap, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
            algorithm->processCollision(m_sphere, &triangleWrap, *m_dispatchInfo, m_result);
            // The memory belongs to the dispatcher, so the destructor is called by hand and the
            // block is then given back; delete would be wrong here.
            algorithm->~btCollisionAlgorithm();
            m_dispatcher->freeCollisionAlgorithm(algorithm);
        } else {
            // btSphereTriangleCollisionAlgorithm on the shared manifold, sphere first.
            m_result->setPersistentManifold(m_manifold);
            // The downcast holds because registerWith installs this algorithm for sphere shapes
            // only. The detector asks for a non-const shape, hence the const_cast.
            auto* sphere = const_cast<btSphereShape*>(static_cast<const btSphereShape*>(m_sphere->getCollisionShape()));
            // The threshold lets contacts appear slightly before touch: with 0.02, a sphere of
            // radius 0.5 is reported up to 0.52 from its centre to the triangle.
            SphereTriangleDetector detector(sphere, &shape,
                                            m_manifold->getContactBreakingThreshold() +
                                                m_result->m_closestPointDistanceThreshold);
            btDiscreteCollisionDetectorInterface::ClosestPointInput input;
            input.m_maximumDistanceSquared = btScalar(BT_LARGE_FLOAT);
            // The detector takes the sphere as A and the triangle as B; the final false in the
            // call below keeps its results in that order.
            input.m_transformA = m_sphere->getWorldTransform();
            input.m_transformB = triangleWrap.getWorldTransform();
            detector.getClosestPoints(input, *m_result, m_dispatchInfo->m_debugDraw, false);
        }
        // Puts the mesh's wrapper back; otherwise the result would still point at triangleWrap
        // after it is gone.
        if (meshFirst) {
            m_result->setBody0Wrap(kept);
        } else {
            m_result->setBody1Wrap(kept);
        }
    }

private:
    // Bullet's early out: the sphere's farthest point toward the triangle's plane, on either
    // side, stays beyond it by more than the contact threshold. The arithmetic is Bullet's,
    // term for term.
    bool beyondPlane(const btVector3* triangle) const {
        const btTransform& meshTransform = m_mesh->getWorldTransform();
        const btVector3 v0 = meshTransform * triangle[0];
        const btVector3 v1 = meshTransform * triangle[1];
        const btVector3 v2 = meshTransform * triangle[2];
        // Which way the normal points depends on the winding, so both directions are tested below.
        btVector3 normal = (v1 - v0).cross(v2 - v0);
        normal.normalize();
        const auto* convex = static_cast<const btConvexShape*>(m_sphere->getCollisionShape());
        const btTransform& sphereTransform = m_sphere->getWorldTransform();
        const btScalar threshold = m_result->m_closestPointDistanceThreshold + m_manifold->getContactBreakingThreshold();
        // The inverse is the same every time Bullet computes it; computed once, it is that value.
        const btVector3 deepest = sphereTransform * convex->localGetSupportingVertex(m_sphereBasisInverse * normal);
        // Take a triangle at y = 0 with its normal up and a sphere of radius 0.5 centred at y =
        // -1: the deepest point is at y = -0.5, the gap is 0.5, and a threshold of 0.02 rejects
        // the triangle.
        if (normal.dot(v0) - normal.dot(deepest) > threshold) return true;
        const btVector3 flipped = -normal;
        const btVector3 other = sphereTransform * convex->localGetSupportingVertex(m_sphereBasisInverse * flipped);
        // The same test from the other side: centred at y = 1, that sphere reaches down to y =
        // 0.5, again a gap of 0.5.
        return flipped.dot(v0) - flipped.dot(other) > threshold;
    }

    // In the mesh's frame, not the world's.
    btVector3 m_aabbMin;
    btVector3 m_aabbMax;
    btMatrix3x3 m_sphereBasisInverse;
    btDispatcher* m_dispatcher;
    btPersistentManifold* m_manifold;
    const btCollisionObjectWrapper* m_sphere;
    const btCollisionObjectWrapper* m_mesh;
    const btDispatcherInfo* m_dispatchInfo;
    btManifoldResult* m_result;
    btScalar m_triangleMargin;
};

SphereMeshAlgorithm::SphereMeshAlgorithm(const btCollisionAlgorithmConstructionInfo& info,
                                         const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                         bool swapped)
    : btActivatingCollisionAlgorithm(info, body0, body1), m_swapped(swapped) {
    // The base class gets the pair in its given order; only the manifold is always sphere first.
    const btCollisionObjectWrapper* sphere = swapped ? body1 : body0;
    const btCollisionObjectWrapper* mesh = swapped ? body0 : body1;
    // The manifold from the dispatcher's pool, sphere first, as Bullet's makes it.
    m_manifold = m_dispatcher->getNewManifold(sphere->getCollisionObject(), mesh->getCollisionObject());
    m_dispatcher->clearManifold(m_manifold);
}

SphereMeshAlgorithm::~SphereMeshAlgorithm() {
    m_dispatcher->clearManifold(m_manifold);
    // Without this the dispatcher would go on listing the manifold of a pair that no longer has an
    // algorithm.
    m_dispatcher->releaseManifold(m_manifold);
}

void SphereMeshAlgorithm::processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                           const btDispatcherInfo& dispatchInfo, btManifoldResult* resultOut) {
    const btCollisionObjectWrapper* sphere = m_swapped ? body1 : body0;
    const btCollisionObjectWrapper* mesh = m_swapped ? body0 : body1;
    // The casts below rely on this check. Leaving here keeps the manifold's contacts as they were.
    if (!mesh->getCollisionShape()->isConcave() || !sphere->getCollisionShape()->isConvex()) return;
    const auto* concave = static_cast<const btConcaveShape*>(mesh->getCollisionShape());
    const btScalar triangleMargin = concave->getMargin();
    resultOut->setPersistentManifold(m_manifold);
    Triangles triangles(m_dispatcher, m_manifold, sphere, mesh, dispatchInfo, resultOut, triangleMargin);
    m_manifold->setBodies(sphere->getCollisionObject(), mesh->getCollisionObject());
    concave->processAllTriangles(&triangles, triangles.aabbMin(), triangles.aabbMax());
    // Runs once after all triangles, even when none was near: it moves the kept points with the
    // bodies and drops those that have drifted apart, so old contacts do not linger.
    resultOut->refreshContactPoints();
}

// A fraction of 1 means the whole motion passes without an earlier hit.
btScalar SphereMeshAlgorithm::calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                                    btManifoldResult*) {
    // The world steps discretely: no continuous collision asks for a time of impact.
    return btScalar(1.);
}

void SphereMeshAlgorithm::getAllContactManifolds(btManifoldArray& manifoldArray) {
    if (m_manifold != nullptr) manifoldArray.push_back(m_manifold);
}

namespace {

// Makes the algorithm for one order of the pair; m_swapped is the base class's own flag.
struct Create : btCollisionAlgorithmCreateFunc {
    explicit Create(bool swapped) { m_swapped = swapped; }
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override {
        // Taken from the dispatcher because the dispatcher also frees it, through
        // freeCollisionAlgorithm.
        void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(SphereMeshAlgorithm));
        return new (memory) SphereMeshAlgorithm(info, body0, body1, m_swapped);
    }
};

}  // namespace

void SphereMeshAlgorithm::registerWith(btCollisionDispatcher& dispatcher) {
    // Static because the dispatcher stores only the pointers. The creators hold nothing but their
    // flag, so several dispatchers can share them.
    static Create sphereFirst(false);
    static Create meshFirst(true);
    dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, TRIANGLE_MESH_SHAPE_PROXYTYPE, &sphereFirst);
    dispatcher.registerCollisionCreateFunc(TRIANGLE_MESH_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &meshFirst);
}

}  // namespace ds::detail
