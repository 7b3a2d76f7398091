#pragma once

// Private to platform/physics: the Bullet side of bodies, colliders, joints and the world.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/BulletHeap.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsTimings.h"
#include "platform/physics/Collision.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RayIndex.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/TriangleMesh.h"

namespace ds::detail {

struct WorldImpl;
struct BodyState;

/// A world pose as last seen or written, compared bit for bit to notice changes.
struct Pose {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 scale{1.0f};
    friend bool operator==(const Pose&, const Pose&) = default;
};

/// Where a collider currently is in its world.
enum class Placement { None, Compound, Standalone };

struct ColliderState {
    Collider* owner = nullptr;
    WorldImpl* world = nullptr;
    std::uint64_t order = 0;

    // What the shape was built from; a difference rebuilds it.
    ShapeSpec builtSpec;
    Vec3 builtScale{1.0f};
    bool built = false;
    std::unique_ptr<btCollisionShape> shape;  // null when the collider cannot be built
    std::shared_ptr<const TriangleMesh> mesh;  // kept alive while the shape points into it
    std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
    std::unique_ptr<btCollisionShape> meshBase;  // the unscaled BVH shape under a scaled one

    Placement placement = Placement::None;
    bool placedAsTrigger = false;
    BodyState* body = nullptr;  // owning body (compound child or attached trigger)
    int childIndex = -1;        // in the body's compound
    btTransform childLocal = btTransform::getIdentity();  // in the body object's frame, metres
    std::unique_ptr<btCollisionObject> object;             // standalone: static or trigger
    int tableIndex = -1;
    Pose pose;  // standalone: world pose the object was placed at
    // The transform's change count when its scale last matched builtScale, and when its pose
    // last matched `pose`; an unchanged count spares reading them (Transform::changeCount).
    std::uint32_t scaleSeen = 0;
    std::uint32_t poseSeen = 0;
    bool refusedLogged = false;
};

struct BodyState {
    RigidBody* owner = nullptr;
    WorldImpl* world = nullptr;
    std::uint64_t order = 0;
    int depth = 0;
    int tableIndex = -1;

    // Always kept up to date (bounds of children read it); the body collides with it unless
    // its lone convex child sits at the centre of mass, when it uses the child's shape itself.
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderState*> children;  // compound children by index, creation order
    std::vector<ColliderState*> triggers;  // attached triggers
    bool compoundDirty = true;

    // Applied field values.
    float mass = 1.0f;
    bool kinematic = false;
    bool gravity = true;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    Vec3 comScaled{0.0f};  // centre of mass in the object's frame, metres
    btVector3 unitInertia{1.0f, 1.0f, 1.0f};  // per kilogram
    std::uint32_t comSerial = 0;

    // The step's pushes, as velocity changes.
    btVector3 deltaV{0, 0, 0};
    btVector3 deltaW{0, 0, 0};
    // Velocities going into the last step (before contacts were solved), for collision records.
    btVector3 preStepV{0, 0, 0};
    btVector3 preStepW{0, 0, 0};
    std::optional<Vec3> movePosition;
    std::optional<Quat> moveRotation;

    Pose synced;  // the object's world pose after the last write-back or teleport
    bool inDynamicsWorld = false;
    // Bodies held to this one by a joint without collision: no collider of one meets one of the other.
    std::vector<const BodyState*> jointedWithoutContact;
};

struct JointState {
    ConfigurableJoint* owner = nullptr;
    WorldImpl* world = nullptr;
    std::uint64_t order = 0;
    std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
    BodyState* own = nullptr;
    BodyState* connected = nullptr;  // null: the world
    // The joint frame in each object's frame (metres, unscaled rotation); world frame when no
    // connected body.
    btTransform frameOwn = btTransform::getIdentity();
    btTransform frameConnected = btTransform::getIdentity();
    std::uint32_t ownComSerial = 0;
    std::uint32_t connectedComSerial = 0;
    // What it was built from.
    Vec3 builtAnchor{0.0f};
    Vec3 builtAxis{0.0f};
    Vec3 builtSecondary{0.0f};
    detail::SlotId builtConnected;
    bool builtCollision = false;
};

/// What a Bullet collision object stands for (its user index points here).
struct TableEntry {
    BodyState* body = nullptr;          // a body's compound object
    ColliderState* collider = nullptr;  // a standalone collider
};

struct ContactPair {
    std::uint64_t lowOrder = 0;
    std::uint64_t highOrder = 0;
    ColliderState* low = nullptr;
    ColliderState* high = nullptr;
    bool trigger = false;
    friend bool operator<(const ContactPair& a, const ContactPair& b) {
        return a.lowOrder != b.lowOrder ? a.lowOrder < b.lowOrder : a.highOrder < b.highOrder;
    }
    bool samePair(const ContactPair& o) const { return lowOrder == o.lowOrder && highOrder == o.highOrder; }
};

struct PendingEvent {
    enum class Kind { TriggerEnter, TriggerExit, CollisionEnter };
    Kind kind = Kind::TriggerEnter;
    Ref<Collider> low;
    Ref<Collider> high;
    Collision forLow;   // collision records, CollisionEnter only
    Collision forHigh;
};

class OverlapFilter : public btOverlapFilterCallback {
public:
    explicit OverlapFilter(WorldImpl& world) : m_world(&world) {}
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;

private:
    WorldImpl* m_world;
};

/// Bullet's dispatcher, which spares two jointed bodies' own shapes, made to spare the triggers
/// that ride on them too: a wheel sits inside its car's trigger volume for good, and testing the
/// pair every step would only say so again.
class Dispatcher : public btCollisionDispatcher {
public:
    Dispatcher(btCollisionConfiguration* config, WorldImpl& world) : btCollisionDispatcher(config), m_world(&world) {}
    bool needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) override;

private:
    WorldImpl* m_world;
};

/// Bullet's world, with its collision and solver phases timed when PhysicsTimings is on.
class TimedDynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void performDiscreteCollisionDetection() override;

protected:
    void solveConstraints(btContactSolverInfo& solverInfo) override;
};

struct WorldImpl {
    explicit WorldImpl(PhysicsWorld& owner);
    ~WorldImpl();
    WorldImpl(const WorldImpl&) = delete;
    WorldImpl& operator=(const WorldImpl&) = delete;

    static std::vector<WorldImpl*>& liveWorlds();
    /// Bullet's pools hold 4,096 contact manifolds and pair algorithms up front, over 4 MB made
    /// resident at once; a race uses a few dozen. Past the pool Bullet takes from the heap.
    static btDefaultCollisionConstructionInfo poolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 256;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
        return info;
    }

    // First member: Bullet's allocations go through BulletHeap from the world's first one on.
    struct HeapInstaller {
        HeapInstaller() { BulletHeap::install(); }
    } heapInstaller;
    PhysicsWorld* self;
    btDefaultCollisionConfiguration config{poolSizes()};
    Dispatcher dispatcher{&config, *this};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    TimedDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    OverlapFilter filter{*this};

    std::vector<BodyState*> bodies;         // creation order
    std::vector<ColliderState*> colliders;  // creation order
    std::vector<JointState*> joints;        // creation order
    std::vector<BodyState*> writeOrder;     // parents before children
    bool writeOrderDirty = true;
    bool jointLinksDirty = true;  // a joint was made or removed since the last step
    std::vector<TableEntry> table;
    RayIndex rayIndex;  // invalidated wherever an object joins, leaves, or static scenery moves
    bool rayIndexEnabled = true;
    std::vector<int> freeTable;
    bool structureDirty = false;
    std::vector<std::unique_ptr<btCollisionShape>> retiredShapes;
    std::vector<std::unique_ptr<btCompoundShape>> retiredCompounds;

    std::vector<ContactPair> previous;
    std::vector<ContactPair> current;
    std::vector<PendingEvent> events;  // the first eventCount are this step's
    std::size_t eventCount = 0;
    std::uint64_t steps = 0;
    Vec3 gravity = PhysicsWorld::kDefaultGravity;  // as set; applied at the next step
    Vec3 appliedGravity{0.0f};
};

/// Reaches the private state of the physics components.
class PhysicsWorldAccess {
public:
    static std::unique_ptr<BodyState>& state(RigidBody& b) { return b.m_state; }
    static const std::unique_ptr<BodyState>& state(const RigidBody& b) { return b.m_state; }
    static std::unique_ptr<ColliderState>& state(Collider& c) { return c.m_state; }
    static const std::unique_ptr<ColliderState>& state(const Collider& c) { return c.m_state; }
    static std::unique_ptr<JointState>& state(ConfigurableJoint& j) { return j.m_state; }
    static const std::unique_ptr<JointState>& state(const ConfigurableJoint& j) { return j.m_state; }
    static WorldImpl& impl(PhysicsWorld& w) { return *w.m_impl; }
};

// World operations used by the components (PhysicsWorld.cpp).
void registerBody(RigidBody& body);
void unregisterBody(RigidBody& body);
void registerCollider(Collider& collider);
void unregisterCollider(Collider& collider);
void registerJoint(ConfigurableJoint& joint);
void unregisterJoint(ConfigurableJoint& joint);
/// Brings the world's structure (owners, compounds) up to date before a query or a read.
void refreshStructure(WorldImpl& world);
/// The world of the engine's active scene, made on first use; never nullptr.
WorldImpl* activeWorld(Engine& engine);
btDiscreteDynamicsWorld& dynamics(WorldImpl& world);
/// The collider a Bullet object (and compound child index) stands for.
ColliderState* colliderFor(WorldImpl& world, const btCollisionObject* object, int childIndex);
/// Bullet's damping coefficient that gives v ← v / (1 + drag · dt) over one step.
float bulletDamping(float drag, float stepSeconds);

}  // namespace ds::detail
