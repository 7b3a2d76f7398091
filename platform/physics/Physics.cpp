#include "platform/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/GriddedMeshShape.h"
#include "platform/physics/PhysicsState.h"
#include "platform/physics/PhysicsWorld.h"

namespace ds {

using detail::ColliderState;
using detail::fromBt;
using detail::toBt;
using detail::WorldImpl;

namespace {

// Rays longer than this lose too much precision in single floats; "infinite" means this far.
constexpr float kLongestRay = 10000.0f;

bool layerPasses(const Collider& c, std::uint32_t mask) {
    const int layer = c.object().layer();
    return (mask & (1u << static_cast<unsigned>(layer))) != 0;
}

/// Decides whether one collider may be reported by a query.
struct QueryFilter {
    std::uint32_t mask = kAllLayers;
    QueryTriggers triggers = QueryTriggers::Collide;
    bool passes(const ColliderState* c) const {
        if (c == nullptr || c->owner == nullptr) return false;
        if (c->placedAsTrigger && triggers == QueryTriggers::Ignore) return false;
        return layerPasses(*c->owner, mask);
    }
};

RaycastHit makeHit(const ColliderState& c, const btVector3& from, const btVector3& to, btScalar fraction,
                   const btVector3& normal, float length) {
    RaycastHit hit;
    hit.isHit = true;
    hit.point = fromBt(from.lerp(to, fraction));
    const btScalar n = normal.length();
    hit.normal = n > 0 ? fromBt(normal / n) : kVec3Zero;
    hit.distance = static_cast<float>(fraction) * length;
    hit.collider = c.owner;
    if (c.body != nullptr) hit.rigidbody = c.body->owner;
    return hit;
}

/// Shared part of the ray callbacks: which collider a Bullet result stands for, and whether it
/// counts (mask, triggers, and not a collider the ray starts in).
class RayFilter {
public:
    RayFilter(WorldImpl& world, QueryFilter filter, const Vec3& origin, const btVector3& from, const btVector3& to)
        : m_world(&world), m_filter(filter), m_origin(origin), m_from(from), m_to(to) {}

    ColliderState* accept(const btCollisionWorld::LocalRayResult& r) const {
        int child = -1;
        if (r.m_localShapeInfo != nullptr && r.m_localShapeInfo->m_shapePart == -1) {
            child = r.m_localShapeInfo->m_triangleIndex;
        }
        ColliderState* c = detail::colliderFor(*m_world, r.m_collisionObject, child);
        if (!m_filter.passes(c)) return nullptr;
        if (c->owner->containsPoint(m_origin)) return nullptr;
        return c;
    }

    /// Whether the narrow test of a broadphase candidate can report anything: checked before
    /// Bullet's exact ray test, which costs far more than these checks. A body counts while one
    /// of its colliders could be reported.
    bool worthTesting(const btCollisionObject* object) const {
        const int index = object->getUserIndex();
        if (index < 0 || static_cast<std::size_t>(index) >= m_world->table.size()) return true;
        const detail::TableEntry& e = m_world->table[static_cast<std::size_t>(index)];
        if (e.collider != nullptr) return reportable(e.collider);
        if (e.body == nullptr) return true;
        return std::any_of(e.body->children.begin(), e.body->children.end(),
                           [this](const ColliderState* c) { return reportable(c); });
    }

private:
    bool reportable(const ColliderState* c) const {
        return m_filter.passes(c) && mayHit(*c) && !c->owner->containsPoint(m_origin);
    }

    // Bullet tests a ray against a box or sphere with a GJK cast, dozens of times the cost of a
    // plain intersection; most candidates are only near the ray (a car's own body beside its
    // sensors). False only when the segment passes the shape by more than kMissTolerance, well
    // beyond where the cast could report a hit, so what the rays find stays exactly as before.
    bool mayHit(const ColliderState& c) const {
        if (!c.shape) return true;
        btTransform world;
        if (c.placement == detail::Placement::Standalone && c.object) {
            world = c.object->getWorldTransform();
        } else if (c.placement == detail::Placement::Compound && c.body != nullptr && c.childIndex >= 0 &&
                   c.childIndex < c.body->compound->getNumChildShapes()) {
            world = c.body->body->getWorldTransform() * c.body->compound->getChildTransform(c.childIndex);
        } else {
            return true;
        }
        const int type = c.shape->getShapeType();
        if (type == SPHERE_SHAPE_PROXYTYPE) {
            const btScalar radius = static_cast<const btSphereShape&>(*c.shape).getRadius() + kMissTolerance;
            const btVector3 d = m_to - m_from;
            const btVector3 toCentre = world.getOrigin() - m_from;
            const btScalar t = std::clamp(toCentre.dot(d) / d.length2(), btScalar(0), btScalar(1));
            return (toCentre - d * t).length2() <= radius * radius;
        }
        if (type == BOX_SHAPE_PROXYTYPE) {
            const btVector3 half = static_cast<const btBoxShape&>(*c.shape).getHalfExtentsWithMargin() +
                                   btVector3(kMissTolerance, kMissTolerance, kMissTolerance);
            const btVector3 a = world.invXform(m_from);
            const btVector3 d = world.invXform(m_to) - a;
            // Slabs: the part of the segment (t in [0, 1]) inside each pair of faces.
            btScalar enter = 0;
            btScalar leave = 1;
            for (int axis = 0; axis < 3; ++axis) {
                if (std::abs(d[axis]) < btScalar(1e-9)) {
                    if (std::abs(a[axis]) > half[axis]) return false;
                    continue;
                }
                btScalar t0 = (-half[axis] - a[axis]) / d[axis];
                btScalar t1 = (half[axis] - a[axis]) / d[axis];
                if (t0 > t1) std::swap(t0, t1);
                enter = std::max(enter, t0);
                leave = std::min(leave, t1);
                if (enter > leave) return false;
            }
            return true;
        }
        return true;
    }

    static constexpr btScalar kMissTolerance = 0.01f;  // m

    WorldImpl* m_world;
    QueryFilter m_filter;
    Vec3 m_origin;
    btVector3 m_from;
    btVector3 m_to;
};

btVector3 worldNormal(const btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) {
    return normalInWorldSpace ? r.m_hitNormalLocal
                              : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
}

// Ray casts see the front of mesh triangles only (see TriangleMesh). Against convex shapes the
// default test stops short of large boxes by centimetres; the GJK cast hits the surface.
constexpr unsigned int kRayFlags =
    btTriangleRaycastCallback::kF_FilterBackfaces | btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;

class ClosestRay : public btCollisionWorld::RayResultCallback {
public:
    ClosestRay(const RayFilter& filter) : m_filter(filter) {
        m_flags |= kRayFlags;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return RayResultCallback::needsCollision(proxy) &&
               m_filter.worthTesting(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        ColliderState* c = m_filter.accept(r);
        if (c == nullptr || r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        best = c;
        normal = worldNormal(r, normalInWorldSpace);
        return m_closestHitFraction;
    }

    ColliderState* best = nullptr;
    btVector3 normal{0, 0, 0};

private:
    const RayFilter& m_filter;
};

class AllRays : public btCollisionWorld::RayResultCallback {
public:
    struct Found {
        ColliderState* collider;
        btScalar fraction;
        btVector3 normal;
    };
    AllRays(const RayFilter& filter) : m_filter(filter) { m_flags |= kRayFlags; }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return RayResultCallback::needsCollision(proxy) &&
               m_filter.worthTesting(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        if (ColliderState* c = m_filter.accept(r)) {
            m_collisionObject = r.m_collisionObject;
            found.push_back(Found{c, r.m_hitFraction, worldNormal(r, normalInWorldSpace)});
        }
        return m_closestHitFraction;
    }
    std::vector<Found> found;

private:
    const RayFilter& m_filter;
};

/// Bullet's ray test of one object; a gridded mesh finds the triangles to test itself.
void rayTestObject(const btTransform& fromTrans, const btTransform& toTrans, btCollisionObject* object,
                   btCollisionWorld::RayResultCallback& callback) {
    if (const detail::GriddedMeshShape* mesh = detail::GriddedMeshShape::of(*object)) {
        if (mesh->rayTest(fromTrans.getOrigin(), toTrans.getOrigin(), object, callback)) return;
    }
    btCollisionWorld::rayTestSingle(fromTrans, toTrans, object, object->getCollisionShape(), object->getWorldTransform(),
                                    callback);
}

btTransform translation(const btVector3& at) {
    btTransform t = btTransform::getIdentity();
    t.setOrigin(at);
    return t;
}

/// The nearest hit of Bullet's default ray test, the same collider, fraction and normal, found
/// among the ray index's candidates instead of by walking the whole broadphase. Bullet keeps the
/// first of equal hits in its walk's order, which the index does not follow: each object is
/// tested so that it also reports a hit equal to the best so far, and where two objects tie for
/// the nearest the answer comes from Bullet's own walk. Every object's result depends only on
/// the ray and that object (the threshold it is given only decides whether it reports), so the
/// rest is exactly Bullet's answer.
void closestRayTest(WorldImpl& w, const btVector3& from, const btVector3& to, ClosestRay& callback) {
    if (!w.rayIndexEnabled) return detail::dynamics(w).rayTest(from, to, callback);
    const btTransform fromTrans = translation(from);
    const btTransform toTrans = translation(to);
    ColliderState* best = nullptr;
    const btCollisionObject* bestObject = nullptr;
    btScalar bestFraction = 1.0f;
    btVector3 bestNormal(0, 0, 0);
    bool tied = false;
    btScalar tieFraction = 0.0f;
    for (btCollisionObject* object : w.rayIndex.candidates(detail::dynamics(w), from, to)) {
        if (!callback.needsCollision(object->getBroadphaseHandle())) continue;
        callback.best = nullptr;
        // Reporting starts below 1, as Bullet's does; after a hit, an equal one reports too.
        callback.m_closestHitFraction = best == nullptr ? btScalar(1.0f) : std::nextafter(bestFraction, btScalar(2.0f));
        rayTestObject(fromTrans, toTrans, object, callback);
        if (callback.best == nullptr) continue;
        if (best != nullptr && callback.m_closestHitFraction == bestFraction) {
            tied = true;
            tieFraction = bestFraction;
            continue;
        }
        best = callback.best;
        bestObject = callback.m_collisionObject;
        bestFraction = callback.m_closestHitFraction;
        bestNormal = callback.normal;
    }
    if (tied && tieFraction == bestFraction) {
        callback.best = nullptr;
        callback.m_closestHitFraction = 1.0f;
        callback.m_collisionObject = nullptr;
        detail::dynamics(w).rayTest(from, to, callback);
        return;
    }
    callback.best = best;
    callback.m_collisionObject = bestObject;
    callback.m_closestHitFraction = bestFraction;
    callback.normal = bestNormal;
}

/// Every hit of Bullet's default ray test: the same entries in some order, which raycastAll's
/// sort by fraction and creation order makes Bullet's.
void allRaysTest(WorldImpl& w, const btVector3& from, const btVector3& to, AllRays& callback) {
    if (!w.rayIndexEnabled) return detail::dynamics(w).rayTest(from, to, callback);
    const btTransform fromTrans = translation(from);
    const btTransform toTrans = translation(to);
    for (btCollisionObject* object : w.rayIndex.candidates(detail::dynamics(w), from, to)) {
        if (!callback.needsCollision(object->getBroadphaseHandle())) continue;
        rayTestObject(fromTrans, toTrans, object, callback);
    }
}

bool rayEnds(const Vec3& origin, const Vec3& direction, float maxDistance, btVector3& from, btVector3& to,
             float& length) {
    const float d = glm::length(direction);
    if (!(d > 1e-12f) || !(maxDistance > 0.0f)) return false;
    length = std::min(maxDistance, kLongestRay);
    from = toBt(origin);
    to = toBt(origin + direction * (length / d));
    return true;
}

class OverlapCallback : public btCollisionWorld::ContactResultCallback {
public:
    OverlapCallback(WorldImpl& world, QueryFilter filter, const btCollisionObject* probe, std::vector<ColliderState*>& out)
        : m_world(&world), m_filter(filter), m_probe(probe), m_out(&out) {}

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int index0,
                             const btCollisionObjectWrapper* wrap1, int, int index1) override {
        if (point.getDistance() > 0) return 0;
        const bool probeFirst = wrap0->getCollisionObject() == m_probe;
        const btCollisionObject* other = probeFirst ? wrap1->getCollisionObject() : wrap0->getCollisionObject();
        ColliderState* c = detail::colliderFor(*m_world, other, probeFirst ? index1 : index0);
        if (m_filter.passes(c)) m_out->push_back(c);
        return 0;
    }

private:
    WorldImpl* m_world;
    QueryFilter m_filter;
    const btCollisionObject* m_probe;
    std::vector<ColliderState*>* m_out;
};

/// Colliders overlapping the sphere, sorted by creation order, into a reused buffer.
const std::vector<ColliderState*>& overlapping(WorldImpl& w, const Vec3& center, float radius, QueryFilter filter) {
    static std::vector<ColliderState*> found;
    static btSphereShape probeShape(1.0f);
    static btCollisionObject probe;
    found.clear();
    if (!(radius >= 0.0f)) return found;
    probeShape.setUnscaledRadius(std::max(radius, 1e-4f));
    probe.setCollisionShape(&probeShape);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
    probe.setUserIndex(-1);
    OverlapCallback callback(w, filter, &probe, found);
    detail::dynamics(w).contactTest(&probe, callback);
    std::sort(found.begin(), found.end(), [](const ColliderState* a, const ColliderState* b) { return a->order < b->order; });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

/// Adds the query's time to the physics timings when they are on.
class QueryTimer {
public:
    QueryTimer() : m_timings(detail::PhysicsTimings::current()) {
        if (m_timings.enabled) m_start = detail::PhysicsTimings::now();
    }
    ~QueryTimer() {
        if (!m_timings.enabled) return;
        m_timings.rays += detail::PhysicsTimings::since(m_start);
        m_timings.rayCount += 1;
    }
    QueryTimer(const QueryTimer&) = delete;
    QueryTimer& operator=(const QueryTimer&) = delete;

private:
    detail::PhysicsTimings& m_timings;
    double m_start = 0;
};

}  // namespace

RaycastHit Physics::raycast(Engine& engine, const Vec3& origin, const Vec3& direction, float maxDistance,
                            std::uint32_t layerMask, QueryTriggers triggers) {
    const QueryTimer timer;
    WorldImpl* w = detail::activeWorld(engine);
    btVector3 from, to;
    float length = 0.0f;
    if (w == nullptr || !rayEnds(origin, direction, maxDistance, from, to, length)) return RaycastHit{};
    detail::refreshStructure(*w);
    const RayFilter filter(*w, QueryFilter{layerMask, triggers}, origin, from, to);
    ClosestRay callback(filter);
    closestRayTest(*w, from, to, callback);
    if (callback.best == nullptr) return RaycastHit{};
    return makeHit(*callback.best, from, to, callback.m_closestHitFraction, callback.normal, length);
}

std::vector<RaycastHit> Physics::raycastAll(Engine& engine, const Vec3& origin, const Vec3& direction, float maxDistance,
                                            std::uint32_t layerMask, QueryTriggers triggers) {
    const QueryTimer timer;
    std::vector<RaycastHit> hits;
    WorldImpl* w = detail::activeWorld(engine);
    btVector3 from, to;
    float length = 0.0f;
    if (w == nullptr || !rayEnds(origin, direction, maxDistance, from, to, length)) return hits;
    detail::refreshStructure(*w);
    const RayFilter filter(*w, QueryFilter{layerMask, triggers}, origin, from, to);
    AllRays callback(filter);
    allRaysTest(*w, from, to, callback);
    std::stable_sort(callback.found.begin(), callback.found.end(), [](const AllRays::Found& a, const AllRays::Found& b) {
        return a.fraction != b.fraction ? a.fraction < b.fraction : a.collider->order < b.collider->order;
    });
    for (const AllRays::Found& f : callback.found) {
        // One hit per collider: the nearest entry.
        const bool seen = std::any_of(hits.begin(), hits.end(),
                                      [&](const RaycastHit& h) { return h.collider.get() == f.collider->owner; });
        if (!seen) hits.push_back(makeHit(*f.collider, from, to, f.fraction, f.normal, length));
    }
    return hits;
}

std::vector<Ref<Collider>> Physics::overlapSphere(Engine& engine, const Vec3& center, float radius, std::uint32_t layerMask,
                                                  QueryTriggers triggers) {
    const QueryTimer timer;
    std::vector<Ref<Collider>> out;
    WorldImpl* w = detail::activeWorld(engine);
    if (w == nullptr) return out;
    detail::refreshStructure(*w);
    for (const ColliderState* c : overlapping(*w, center, radius, QueryFilter{layerMask, triggers})) {
        out.emplace_back(c->owner);
    }
    return out;
}

std::size_t Physics::overlapSphere(Engine& engine, const Vec3& center, float radius, std::span<Ref<Collider>> results,
                                   std::uint32_t layerMask, QueryTriggers triggers) {
    const QueryTimer timer;
    WorldImpl* w = detail::activeWorld(engine);
    if (w == nullptr) return 0;
    detail::refreshStructure(*w);
    const auto& found = overlapping(*w, center, radius, QueryFilter{layerMask, triggers});
    const std::size_t count = std::min(found.size(), results.size());
    for (std::size_t i = 0; i < count; ++i) results[i] = found[i]->owner;
    return count;
}

Vec3 Physics::closestPoint(const Collider& collider, const Vec3& point) { return collider.closestPoint(point); }

Vec3 Physics::gravity(const Engine& engine) {
    const PhysicsWorld* world = PhysicsWorld::find(engine.activeScene());
    return world != nullptr ? world->gravity() : PhysicsWorld::kDefaultGravity;
}

void Physics::setGravity(Engine& engine, const Vec3& metresPerSecondSquared) {
    detail::activeWorld(engine)->self->setGravity(metresPerSecondSquared);
}

}  // namespace ds
