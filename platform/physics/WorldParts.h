#pragma once

// Private to platform/physics: the pieces of PhysicsWorld that its files share.

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsState.h"

namespace ds::detail {

// A solid pair counts as touching from this separation on (metres): resting contacts jitter
// around zero and must not flicker in and out.
inline constexpr float kContactOffset = 0.01f;
inline constexpr float kMinimumMass = 1e-4f;
// Bullet multiplies the two frictions of a contact; each side gets √0.6 so a pair of default
// surfaces grips with 0.6.
inline constexpr float kSurfaceFriction = 0.7745967f;
// The stiffest joint spring the solver carries stably, as ω·dt (ω = √(k / m)).
inline constexpr float kStiffestSpring = 1.0f;
// Solver passes per step (Bullet's default is 10). Six hold the wheels on their joints and the
// cars on the road as firmly over whole races, and the solver was a quarter of a race's time.
inline constexpr int kSolverIterations = 6;

template <class T>
void insertByOrder(std::vector<T*>& list, T* item) {
    auto at = std::upper_bound(list.begin(), list.end(), item,
                               [](const T* a, const T* b) { return a->order < b->order; });
    list.insert(at, item);
}

inline Pose worldPoseOf(const SceneObject& object) {
    const Transform& t = object.transform();
    return Pose{t.position(), t.rotation(), t.lossyScale()};
}

inline Vec3 absScale(const Vec3& s) { return Vec3(std::abs(s.x), std::abs(s.y), std::abs(s.z)); }

inline bool sameSpec(const ShapeSpec& a, const ShapeSpec& b) {
    return a.kind == b.kind && a.center == b.center && a.size == b.size && a.radius == b.radius &&
           a.height == b.height && a.direction == b.direction && a.mesh == b.mesh;
}

inline int depthOf(const SceneObject& object) {
    int depth = 0;
    for (const SceneObject* o = object.parent(); o != nullptr; o = o->parent()) ++depth;
    return depth;
}

// The collision table (PhysicsRegistration.cpp).
int allocTable(WorldImpl& w, TableEntry entry);
void freeTable(WorldImpl& w, int index);
void forgetContacts(WorldImpl& w, const ColliderState* c);

// Shapes and bodies (PhysicsBodies.cpp).
void buildShape(WorldImpl& w, ColliderState& c, const ShapeSpec& desc, const Vec3& scale);
btTransform localInBody(const ColliderState& c, const SceneObject& bodyObject);
btTransform comFrame(const BodyState& b, const btTransform& local);
void recomputeInertia(BodyState& b);
void applyMassProps(BodyState& b);
btCollisionShape* collisionShapeFor(const BodyState& b);
void useShape(WorldImpl& w, BodyState& b, btCollisionShape* shape);
void rebuildCompound(WorldImpl& w, BodyState& b);
btTransform bodyTransformFor(const BodyState& b, const Vec3& position, const Quat& rotation);
void addToDynamics(WorldImpl& w, BodyState& b);
void removeFromDynamics(WorldImpl& w, BodyState& b);
void applyGravityFlag(WorldImpl& w, BodyState& b);
void applyBodyFields(WorldImpl& w, BodyState& b);

// Placement of colliders (PhysicsRegistration.cpp).
void removePlacement(WorldImpl& w, ColliderState& c);
void placeStandalone(WorldImpl& w, ColliderState& c, BodyState* body, bool trigger);
void placeInCompound(ColliderState& c, BodyState& body);
BodyState* ownerBodyOf(WorldImpl& w, const Collider& collider);

// One step (PhysicsStep.cpp, PhysicsJoints.cpp, PhysicsContacts.cpp), in the order simulate() runs them.
void syncBeforeStep(WorldImpl& w);
void syncJoints(WorldImpl& w, float dt);
void refreshJointLinks(WorldImpl& w);
void applyPushes(WorldImpl& w);
void writeBack(WorldImpl& w);
void gatherContacts(WorldImpl& w);
bool inWorld(const WorldImpl& w, const Collider& c);
void deliverSide(WorldImpl& w, Collider& self, Collider& other, PendingEvent::Kind kind, const Collision& record);

}  // namespace ds::detail
