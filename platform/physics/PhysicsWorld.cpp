#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <typeinfo>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsState.h"

namespace ds {
namespace detail {

namespace {
// A solid pair counts as touching from this separation on (metres): resting contacts jitter
// around zero and must not flicker in and out.
constexpr float kContactOffset = 0.01f;
constexpr float kMinimumMass = 1e-4f;
// Bullet multiplies the two frictions of a contact; each side gets √0.6 so a pair of default
// surfaces grips with 0.6.
constexpr float kSurfaceFriction = 0.7745967f;
// The stiffest joint spring the solver carries stably, as ω·dt (ω = √(k / m)).
constexpr float kStiffestSpring = 1.0f;
// Solver passes per step (Bullet's default is 10). Six hold the wheels on their joints and the
// cars on the road as firmly over whole races, and the solver was a quarter of a race's time.
constexpr int kSolverIterations = 6;
}  // namespace

namespace {

template <class T>
void insertByOrder(std::vector<T*>& list, T* item) {
    auto at = std::upper_bound(list.begin(), list.end(), item,
                               [](const T* a, const T* b) { return a->order < b->order; });
    list.insert(at, item);
}

int allocTable(WorldImpl& w, TableEntry entry) {
    if (!w.freeTable.empty()) {
        const int index = w.freeTable.back();
        w.freeTable.pop_back();
        w.table[static_cast<std::size_t>(index)] = entry;
        return index;
    }
    w.table.push_back(entry);
    return static_cast<int>(w.table.size() - 1);
}

void freeTable(WorldImpl& w, int index) {
    if (index < 0) return;
    w.table[static_cast<std::size_t>(index)] = TableEntry{};
    w.freeTable.push_back(index);
}

Pose worldPoseOf(const SceneObject& object) {
    const Transform& t = object.transform();
    return Pose{t.position(), t.rotation(), t.lossyScale()};
}

Vec3 absScale(const Vec3& s) { return Vec3(std::abs(s.x), std::abs(s.y), std::abs(s.z)); }

bool sameSpec(const ShapeSpec& a, const ShapeSpec& b) {
    return a.kind == b.kind && a.center == b.center && a.size == b.size && a.radius == b.radius &&
           a.height == b.height && a.direction == b.direction && a.mesh == b.mesh;
}

int depthOf(const SceneObject& object) {
    int depth = 0;
    for (const SceneObject* o = object.parent(); o != nullptr; o = o->parent()) ++depth;
    return depth;
}

void forgetContacts(WorldImpl& w, const ColliderState* c) {
    std::erase_if(w.previous, [c](const ContactPair& p) { return p.low == c || p.high == c; });
    std::erase_if(w.current, [c](const ContactPair& p) { return p.low == c || p.high == c; });
}

// --- Shapes -------------------------------------------------------------------------------------

// Builds the collider's shape from its description and world scale; the centre is not part of the shape.
void buildShape(WorldImpl& w, ColliderState& c, const ShapeSpec& desc, const Vec3& scale) {
    if (c.shape) w.retiredShapes.push_back(std::move(c.shape));
    if (c.meshBase) w.retiredShapes.push_back(std::move(c.meshBase));
    c.builtSpec = desc;
    c.builtScale = scale;
    c.built = true;
    const Vec3 s = absScale(scale);
    const float largest = std::max({s.x, s.y, s.z});
    switch (desc.kind) {
    case ShapeSpec::Kind::Box: {
        const Vec3 half = 0.5f * absScale(desc.size) * s;
        auto box = std::make_unique<btBoxShape>(toBt(half));
        // Bullet keeps its margin inside the box; thin boxes need a thinner one.
        const float smallest = std::min({half.x, half.y, half.z});
        if (smallest < 0.2f) box->setMargin(std::max(smallest * 0.2f, 1e-4f));
        c.shape = std::move(box);
        break;
    }
    case ShapeSpec::Kind::Sphere:
        c.shape = std::make_unique<btSphereShape>(std::max(std::abs(desc.radius) * largest, 1e-4f));
        break;
    case ShapeSpec::Kind::Capsule: {
        const int axis = std::clamp(desc.direction, 0, 2);
        const float along = s[axis];
        const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        const float radius = std::max(std::abs(desc.radius) * across, 1e-4f);
        const float cylinder = std::max(std::abs(desc.height) * along - 2.0f * radius, 0.0f);
        if (axis == 0) c.shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
        else if (axis == 1) c.shape = std::make_unique<btCapsuleShape>(radius, cylinder);
        else c.shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
        break;
    }
    case ShapeSpec::Kind::Mesh: {
        const auto* meshCollider = dynamic_cast<const MeshCollider*>(c.owner);
        c.mesh = meshCollider ? meshCollider->sharedMesh : nullptr;
        c.meshInterface.reset();
        if (!c.mesh || c.mesh->triangleCount() == 0) break;
        const Status valid = c.mesh->validate(c.owner->object().name());
        if (!valid.ok()) {
            Log::error("MeshCollider on '{}' left out of the physics world: {}", c.owner->object().name(),
                       valid.error().message);
            c.mesh.reset();
            break;
        }
        btIndexedMesh part;
        part.m_numTriangles = static_cast<int>(c.mesh->triangleCount());
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(c.mesh->indices.data());
        part.m_triangleIndexStride = 3 * static_cast<int>(sizeof(std::uint32_t));
        part.m_numVertices = static_cast<int>(c.mesh->positions.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(c.mesh->positions.data());
        part.m_vertexStride = static_cast<int>(sizeof(Vec3));
        part.m_indexType = PHY_INTEGER;
        part.m_vertexType = PHY_FLOAT;
        c.meshInterface = std::make_unique<btTriangleIndexVertexArray>();
        c.meshInterface->addIndexedMesh(part, PHY_INTEGER);
        auto bvh = std::make_unique<btBvhTriangleMeshShape>(c.meshInterface.get(), true, true);
        if (s == Vec3(1.0f)) {
            c.shape = std::move(bvh);
        } else {
            c.shape = std::make_unique<btScaledBvhTriangleMeshShape>(bvh.get(), toBt(s));
            c.meshBase = std::move(bvh);
        }
        break;
    }
    }
}

// The collider's pose in its body object's frame: local placements composed up to the body's
// object, so it does not drift as the body moves.
btTransform localInBody(const ColliderState& c, const SceneObject& bodyObject) {
    Vec3 p = c.builtSpec.center;
    Quat r = kQuatIdentity;
    for (const SceneObject* o = &c.owner->object(); o != nullptr && o != &bodyObject; o = o->parent()) {
        const Transform& t = o->transform();
        p = t.localPosition() + t.localRotation() * (t.localScale() * p);
        r = t.localRotation() * r;
    }
    p = bodyObject.transform().lossyScale() * p;
    return toBt(p, r);
}

btTransform comFrame(const BodyState& b, const btTransform& local) {
    return btTransform(local.getBasis(), local.getOrigin() - toBt(b.comScaled));
}

void recomputeInertia(BodyState& b) {
    if (b.children.empty()) {
        b.unitInertia = btVector3(1.0f, 1.0f, 1.0f) / 6.0f;
        return;
    }
    // Mass spread over the children by bounding volume; each child's own inertia plus the
    // parallel-axis term about their common centroid.
    btScalar total = 0;
    btVector3 centroid(0, 0, 0);
    for (const ColliderState* c : b.children) {
        btVector3 lo, hi;
        c->shape->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 e = hi - lo;
        const btScalar volume = std::max(e.x() * e.y() * e.z(), btScalar(1e-9));
        total += volume;
        centroid += c->childLocal.getOrigin() * volume;
    }
    centroid /= total;
    btVector3 inertia(0, 0, 0);
    for (const ColliderState* c : b.children) {
        btVector3 lo, hi;
        c->shape->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 e = hi - lo;
        const btScalar share = std::max(e.x() * e.y() * e.z(), btScalar(1e-9)) / total;
        btVector3 own(0, 0, 0);
        c->shape->calculateLocalInertia(share, own);
        const btVector3 d = c->childLocal.getOrigin() - centroid;
        inertia += own + share * btVector3(d.y() * d.y() + d.z() * d.z(), d.x() * d.x() + d.z() * d.z(),
                                           d.x() * d.x() + d.y() * d.y());
    }
    b.unitInertia = inertia;
}

void applyMassProps(BodyState& b) {
    if (b.kinematic) {
        b.body->setMassProps(0, btVector3(0, 0, 0));
    } else {
        b.body->setMassProps(b.mass, b.unitInertia * b.mass);
    }
    b.body->updateInertiaTensor();
}

// The shape the body collides with. Bullet's compound path costs a child pass per contact
// pair, so a body made of one convex collider placed exactly at its centre of mass (a wheel
// sphere) uses that collider's shape directly; they collide alike.
btCollisionShape* collisionShapeFor(const BodyState& b) {
    if (b.children.size() != 1) return b.compound.get();
    const ColliderState& c = *b.children.front();
    const ShapeSpec::Kind kind = c.builtSpec.kind;
    if (kind != ShapeSpec::Kind::Sphere && kind != ShapeSpec::Kind::Box && kind != ShapeSpec::Kind::Capsule) {
        return b.compound.get();
    }
    const btTransform frame = comFrame(b, c.childLocal);
    if (!(frame.getOrigin() == btVector3(0, 0, 0))) return b.compound.get();
    // A sphere looks the same turned any way; the others must be unturned.
    if (kind != ShapeSpec::Kind::Sphere && !(frame.getBasis() == btMatrix3x3::getIdentity())) return b.compound.get();
    return c.shape.get();
}

// Points the body at its current collision shape; cached pair algorithms are shape specific,
// so they go when it changes.
void useShape(WorldImpl& w, BodyState& b, btCollisionShape* shape) {
    b.body->setCollisionShape(shape);
    if (b.inDynamicsWorld && b.body->getBroadphaseHandle() != nullptr) {
        w.world.getPairCache()->cleanProxyFromPairs(b.body->getBroadphaseHandle(), &w.dispatcher);
        w.world.updateSingleAabb(b.body.get());
    }
}

void rebuildCompound(WorldImpl& w, BodyState& b) {
    auto fresh = std::make_unique<btCompoundShape>(false, static_cast<int>(b.children.size()));
    for (std::size_t i = 0; i < b.children.size(); ++i) {
        ColliderState* c = b.children[i];
        c->childIndex = static_cast<int>(i);
        fresh->addChildShape(comFrame(b, c->childLocal), c->shape.get());
    }
    if (b.compound) w.retiredCompounds.push_back(std::move(b.compound));
    b.compound = std::move(fresh);
    recomputeInertia(b);
    applyMassProps(b);
    useShape(w, b, collisionShapeFor(b));
    b.compoundDirty = false;
}

// --- Placement ------------------------------------------------------------------------------------

void removePlacement(WorldImpl& w, ColliderState& c) {
    if (c.placement == Placement::Compound && c.body != nullptr) {
        std::erase(c.body->children, &c);
        c.body->compoundDirty = true;
    } else if (c.placement == Placement::Standalone && c.object) {
        w.world.removeCollisionObject(c.object.get());
        freeTable(w, c.tableIndex);
        c.tableIndex = -1;
        c.object.reset();
        if (c.body != nullptr) std::erase(c.body->triggers, &c);
    }
    c.placement = Placement::None;
    c.body = nullptr;
    c.childIndex = -1;
}

void placeStandalone(WorldImpl& w, ColliderState& c, BodyState* body, bool trigger) {
    c.object = std::make_unique<btCollisionObject>();
    c.object->setCollisionShape(c.shape.get());
    c.pose = worldPoseOf(c.owner->object());
    c.object->setWorldTransform(
        toBt(c.owner->object().transform().transformPoint(c.builtSpec.center), c.pose.rotation));
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (trigger) {
        flags = btCollisionObject::CF_NO_CONTACT_RESPONSE |
                (body != nullptr ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT);
    }
    c.object->setCollisionFlags(flags);
    c.object->setFriction(kSurfaceFriction);
    // Objects that follow a body stay active so their bounds follow too; static ones sleep and
    // get their bounds refreshed only when moved.
    c.object->forceActivationState(body != nullptr ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    c.tableIndex = allocTable(w, TableEntry{nullptr, &c});
    c.object->setUserIndex(c.tableIndex);
    c.body = body;
    c.placement = Placement::Standalone;
    c.placedAsTrigger = trigger;
    if (body != nullptr) insertByOrder(body->triggers, &c);
    w.world.addCollisionObject(c.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
}

void placeInCompound(ColliderState& c, BodyState& body) {
    c.body = &body;
    c.placement = Placement::Compound;
    c.placedAsTrigger = false;
    c.childLocal = localInBody(c, body.owner->object());
    insertByOrder(body.children, &c);
    body.compoundDirty = true;
}

BodyState* ownerBodyOf(WorldImpl& w, const Collider& collider) {
    for (const SceneObject* o = &collider.object(); o != nullptr; o = o->parent()) {
        for (const auto& component : o->components()) {
            auto* body = dynamic_cast<RigidBody*>(component.get());
            if (body == nullptr) continue;
            const auto& state = PhysicsWorldAccess::state(*body);
            if (state && state->world == &w) return state.get();
        }
    }
    return nullptr;
}

// --- Bodies ---------------------------------------------------------------------------------------

btTransform bodyTransformFor(const BodyState& b, const Vec3& position, const Quat& rotation) {
    return btTransform(toBt(rotation), toBt(position + rotation * b.comScaled));
}

void addToDynamics(WorldImpl& w, BodyState& b) {
    int flags = b.body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    b.body->setCollisionFlags(flags);
    applyMassProps(b);
    b.body->forceActivationState(DISABLE_DEACTIVATION);
    w.world.addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    b.inDynamicsWorld = true;
}

void removeFromDynamics(WorldImpl& w, BodyState& b) {
    if (!b.inDynamicsWorld) return;
    w.world.removeRigidBody(b.body.get());
    b.inDynamicsWorld = false;
}

void applyGravityFlag(WorldImpl& w, BodyState& b) {
    int flags = b.body->getFlags();
    if (b.gravity) {
        flags &= ~BT_DISABLE_WORLD_GRAVITY;
        b.body->setFlags(flags);
        b.body->setGravity(toBt(w.appliedGravity));
    } else {
        flags |= BT_DISABLE_WORLD_GRAVITY;
        b.body->setFlags(flags);
        b.body->setGravity(btVector3(0, 0, 0));
    }
}

// Applies changed fields of one body; returns true when the centre of mass moved.
void applyBodyFields(WorldImpl& w, BodyState& b) {
    const RigidBody& rb = *b.owner;
    const float mass = std::max(rb.mass, kMinimumMass);
    if (rb.isKinematic != b.kinematic) {
        removeFromDynamics(w, b);
        b.kinematic = rb.isKinematic;
        b.mass = mass;
        b.body->setLinearVelocity(btVector3(0, 0, 0));
        b.body->setAngularVelocity(btVector3(0, 0, 0));
        b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
        addToDynamics(w, b);
        applyGravityFlag(w, b);
    } else if (mass != b.mass) {
        b.mass = mass;
        applyMassProps(b);
    }
    if (rb.useGravity != b.gravity) {
        b.gravity = rb.useGravity;
        applyGravityFlag(w, b);
    }
    if (rb.drag != b.drag || rb.angularDrag != b.angularDrag) {
        b.drag = rb.drag;
        b.angularDrag = rb.angularDrag;
        b.body->setDamping(bulletDamping(b.drag, Time::kFixedDeltaTime),
                           bulletDamping(b.angularDrag, Time::kFixedDeltaTime));
    }
}

}  // namespace

bool OverlapFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
    const auto* o0 = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
    const int i0 = o0->getUserIndex();
    const int i1 = o1->getUserIndex();
    if (i0 < 0 || i1 < 0) return true;
    const TableEntry& e0 = m_world->table[static_cast<std::size_t>(i0)];
    const TableEntry& e1 = m_world->table[static_cast<std::size_t>(i1)];
    const BodyState* b0 = e0.body != nullptr ? e0.body : (e0.collider ? e0.collider->body : nullptr);
    const BodyState* b1 = e1.body != nullptr ? e1.body : (e1.collider ? e1.collider->body : nullptr);
    const bool t0 = e0.collider != nullptr && e0.collider->placedAsTrigger;
    const bool t1 = e1.collider != nullptr && e1.collider->placedAsTrigger;
    if (b0 == nullptr && b1 == nullptr) return false;  // static against static
    if (b0 == b1) return false;                        // parts of one body
    if (!t0 && !t1) {
        // Solids need a dynamic side to matter.
        const bool dynamic0 = b0 != nullptr && !b0->kinematic;
        const bool dynamic1 = b1 != nullptr && !b1->kinematic;
        if (!dynamic0 && !dynamic1) return false;
    }
    return true;
}

namespace {
const BodyState* bodyOf(const WorldImpl& w, const btCollisionObject* object) {
    const int index = object->getUserIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= w.table.size()) return nullptr;
    const TableEntry& e = w.table[static_cast<std::size_t>(index)];
    return e.body != nullptr ? e.body : (e.collider != nullptr ? e.collider->body : nullptr);
}
}  // namespace

bool Dispatcher::needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) {
    if (!btCollisionDispatcher::needsCollision(body0, body1)) return false;
    const BodyState* b0 = bodyOf(*m_world, body0);
    const BodyState* b1 = bodyOf(*m_world, body1);
    if (b0 == nullptr || b1 == nullptr || b0 == b1) return true;
    const auto& linked = b0->jointedWithoutContact;
    return std::find(linked.begin(), linked.end(), b1) == linked.end();
}

PhysicsTimings& PhysicsTimings::current() {
    static PhysicsTimings timings;
    return timings;
}

namespace {
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

void TimedDynamicsWorld::performDiscreteCollisionDetection() {
    PhysicsTimings& timings = PhysicsTimings::current();
    if (!timings.enabled) return btDiscreteDynamicsWorld::performDiscreteCollisionDetection();
    const auto start = std::chrono::steady_clock::now();
    btDiscreteDynamicsWorld::performDiscreteCollisionDetection();
    timings.collision += secondsSince(start);
}

void TimedDynamicsWorld::solveConstraints(btContactSolverInfo& solverInfo) {
    PhysicsTimings& timings = PhysicsTimings::current();
    if (!timings.enabled) return btDiscreteDynamicsWorld::solveConstraints(solverInfo);
    const auto start = std::chrono::steady_clock::now();
    btDiscreteDynamicsWorld::solveConstraints(solverInfo);
    timings.solver += secondsSince(start);
}

WorldImpl::WorldImpl(PhysicsWorld& owner) : self(&owner) {
    world.setForceUpdateAllAabbs(false);
    world.getSolverInfo().m_numIterations = kSolverIterations;
    world.getPairCache()->setOverlapFilterCallback(&filter);
    appliedGravity = Physics::gravity();
    world.setGravity(toBt(appliedGravity));
    liveWorlds().push_back(this);
}

std::vector<WorldImpl*>& WorldImpl::liveWorlds() {
    static std::vector<WorldImpl*> worlds;
    return worlds;
}

WorldImpl::~WorldImpl() {
    // Components that outlive the world (objects kept across loads) find their state detached.
    for (JointState* j : joints) {
        if (j->constraint) world.removeConstraint(j->constraint.get());
        j->world = nullptr;
        j->own = j->connected = nullptr;
    }
    for (ColliderState* c : colliders) {
        if (c->object) world.removeCollisionObject(c->object.get());
        c->object.reset();
        c->placement = Placement::None;
        c->body = nullptr;
        c->world = nullptr;
    }
    for (BodyState* b : bodies) {
        removeFromDynamics(*this, *b);
        b->children.clear();
        b->triggers.clear();
        b->world = nullptr;
    }
    std::erase(liveWorlds(), this);
}

// --- Registration ---------------------------------------------------------------------------------

WorldImpl* activeWorld() {
    Engine* engine = Engine::currentOrNull();
    if (engine == nullptr) return nullptr;
    return &PhysicsWorldAccess::impl(PhysicsWorld::of(engine->activeScene()));
}

btDiscreteDynamicsWorld& dynamics(WorldImpl& world) { return world.world; }

float bulletDamping(float drag, float stepSeconds) {
    if (!(drag > 0.0f)) return 0.0f;
    // Bullet scales velocity by (1 − d)^dt each step; choose d so that equals 1 / (1 + drag · dt).
    const double factor = std::pow(1.0 + static_cast<double>(drag) * stepSeconds, -1.0 / stepSeconds);
    return static_cast<float>(std::clamp(1.0 - factor, 0.0, 1.0));
}

ColliderState* colliderFor(WorldImpl& w, const btCollisionObject* object, int childIndex) {
    const int index = object->getUserIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= w.table.size()) return nullptr;
    const TableEntry& e = w.table[static_cast<std::size_t>(index)];
    if (e.collider != nullptr) return e.collider;
    if (e.body == nullptr) return nullptr;
    if (childIndex >= 0 && static_cast<std::size_t>(childIndex) < e.body->children.size()) {
        return e.body->children[static_cast<std::size_t>(childIndex)];
    }
    return e.body->children.size() == 1 ? e.body->children.front() : nullptr;
}

void registerBody(RigidBody& rb) {
    auto& slot = PhysicsWorldAccess::state(rb);
    if (slot) return;
    WorldImpl& w = PhysicsWorldAccess::impl(PhysicsWorld::of(rb.object().scene()));
    auto b = std::make_unique<BodyState>();
    b->owner = &rb;
    b->world = &w;
    b->order = rb.creationOrder();
    b->depth = depthOf(rb.object());
    b->compound = std::make_unique<btCompoundShape>(false, 0);
    b->mass = std::max(rb.mass, kMinimumMass);
    b->kinematic = rb.isKinematic;
    b->gravity = rb.useGravity;
    b->drag = rb.drag;
    b->angularDrag = rb.angularDrag;
    const Pose pose = worldPoseOf(rb.object());
    b->comScaled = pose.scale * rb.centerOfMass;
    btRigidBody::btRigidBodyConstructionInfo info(b->mass, nullptr, b->compound.get(), b->unitInertia * b->mass);
    info.m_startWorldTransform = bodyTransformFor(*b, pose.position, pose.rotation);
    info.m_friction = kSurfaceFriction;
    info.m_linearDamping = bulletDamping(b->drag, Time::kFixedDeltaTime);
    info.m_angularDamping = bulletDamping(b->angularDrag, Time::kFixedDeltaTime);
    b->body = std::make_unique<btRigidBody>(info);
    b->synced = pose;
    b->tableIndex = allocTable(w, TableEntry{b.get(), nullptr});
    b->body->setUserIndex(b->tableIndex);
    addToDynamics(w, *b);
    applyGravityFlag(w, *b);
    insertByOrder(w.bodies, b.get());
    w.writeOrderDirty = true;
    w.structureDirty = true;
    slot = std::move(b);
}

void unregisterBody(RigidBody& rb) {
    auto& slot = PhysicsWorldAccess::state(rb);
    if (!slot) return;
    std::unique_ptr<BodyState> b = std::move(slot);
    if (b->world == nullptr) return;
    WorldImpl& w = *b->world;
    for (JointState* j : w.joints) {
        if (j->own != b.get() && j->connected != b.get()) continue;
        if (j->constraint) w.world.removeConstraint(j->constraint.get());
        j->constraint.reset();
        j->own = j->connected = nullptr;
    }
    for (ColliderState* c : b->children) {
        forgetContacts(w, c);
        c->placement = Placement::None;
        c->body = nullptr;
        c->childIndex = -1;
    }
    b->children.clear();
    const std::vector<ColliderState*> triggers = b->triggers;
    for (ColliderState* c : triggers) {
        forgetContacts(w, c);
        removePlacement(w, *c);
    }
    removeFromDynamics(w, *b);
    freeTable(w, b->tableIndex);
    for (BodyState* other : w.bodies) std::erase(other->jointedWithoutContact, b.get());
    w.jointLinksDirty = true;
    std::erase(w.bodies, b.get());
    std::erase(w.writeOrder, b.get());
    w.writeOrderDirty = true;
    w.structureDirty = true;
}

void registerCollider(Collider& collider) {
    auto& slot = PhysicsWorldAccess::state(collider);
    if (slot) return;
    WorldImpl& w = PhysicsWorldAccess::impl(PhysicsWorld::of(collider.object().scene()));
    auto c = std::make_unique<ColliderState>();
    c->owner = &collider;
    c->world = &w;
    c->order = collider.creationOrder();
    insertByOrder(w.colliders, c.get());
    w.structureDirty = true;
    slot = std::move(c);
}

void unregisterCollider(Collider& collider) {
    auto& slot = PhysicsWorldAccess::state(collider);
    if (!slot) return;
    std::unique_ptr<ColliderState> c = std::move(slot);
    if (c->world == nullptr) return;
    WorldImpl& w = *c->world;
    BodyState* body = c->placement == Placement::Compound ? c->body : nullptr;
    removePlacement(w, *c);
    // The compound must stop pointing at this shape before the shape goes.
    if (body != nullptr) rebuildCompound(w, *body);
    forgetContacts(w, c.get());
    std::erase(w.colliders, c.get());
    w.structureDirty = true;
    w.retiredShapes.push_back(std::move(c->shape));
    if (c->meshBase) w.retiredShapes.push_back(std::move(c->meshBase));
    w.retiredShapes.clear();
    w.retiredCompounds.clear();
}

void registerJoint(ConfigurableJoint& joint) {
    auto& slot = PhysicsWorldAccess::state(joint);
    if (slot) return;
    WorldImpl& w = PhysicsWorldAccess::impl(PhysicsWorld::of(joint.object().scene()));
    auto j = std::make_unique<JointState>();
    j->owner = &joint;
    j->world = &w;
    j->order = joint.creationOrder();
    insertByOrder(w.joints, j.get());
    slot = std::move(j);
}

void unregisterJoint(ConfigurableJoint& joint) {
    auto& slot = PhysicsWorldAccess::state(joint);
    if (!slot) return;
    std::unique_ptr<JointState> j = std::move(slot);
    if (j->world == nullptr) return;
    if (j->constraint) j->world->world.removeConstraint(j->constraint.get());
    j->world->jointLinksDirty = true;
    std::erase(j->world->joints, j.get());
}

// --- Structure ------------------------------------------------------------------------------------

void refreshStructure(WorldImpl& w) {
    if (!w.structureDirty) return;
    w.structureDirty = false;
    for (ColliderState* c : w.colliders) {
        const Collider& collider = *c->owner;
        const ShapeSpec desc = collider.shapeSpec();
        const Vec3 scale = collider.object().transform().lossyScale();
        const bool rebuild = !c->built || !sameSpec(desc, c->builtSpec) || scale != c->builtScale ||
                             (desc.kind == ShapeSpec::Kind::Mesh && c->mesh.get() != desc.mesh);
        BodyState* body = ownerBodyOf(w, collider);
        const bool trigger = collider.isTrigger;
        bool usable = true;
        if (desc.kind == ShapeSpec::Kind::Mesh && body != nullptr) {
            if (!c->refusedLogged) {
                Log::error("MeshCollider on '{}' is under a RigidBody; mesh colliders are static only",
                           collider.object().name());
                c->refusedLogged = true;
            }
            usable = false;
        }
        const Placement wanted = !usable ? Placement::None
                                         : (trigger || body == nullptr ? Placement::Standalone : Placement::Compound);
        if (!rebuild && c->placement == wanted && c->body == body && c->placedAsTrigger == trigger &&
            (wanted != Placement::None || !usable)) {
            continue;
        }
        removePlacement(w, *c);
        if (rebuild) buildShape(w, *c, desc, scale);
        if (!usable || !c->shape) continue;
        if (wanted == Placement::Compound) {
            placeInCompound(*c, *body);
        } else {
            placeStandalone(w, *c, body, trigger);
        }
    }
    for (BodyState* b : w.bodies) {
        if (b->compoundDirty) rebuildCompound(w, *b);
    }
    w.retiredShapes.clear();
    w.retiredCompounds.clear();
}

namespace {

// Field and pose changes made since the last step, and the structure they imply.
void syncBeforeStep(WorldImpl& w) {
    if (Physics::gravity() != w.appliedGravity) {
        w.appliedGravity = Physics::gravity();
        w.world.setGravity(toBt(w.appliedGravity));
        for (BodyState* b : w.bodies) applyGravityFlag(w, *b);
    }
    for (ColliderState* c : w.colliders) {
        if (w.structureDirty) break;
        const Collider& collider = *c->owner;
        if (collider.isTrigger != c->placedAsTrigger && c->placement != Placement::None) {
            w.structureDirty = true;
        } else if (!c->built || !sameSpec(collider.shapeSpec(), c->builtSpec) ||
                   collider.object().transform().lossyScale() != c->builtScale) {
            w.structureDirty = true;
        }
    }
    refreshStructure(w);

    for (BodyState* b : w.bodies) {
        applyBodyFields(w, *b);
        const RigidBody& rb = *b->owner;
        const SceneObject& object = rb.object();
        const Pose pose = worldPoseOf(object);
        bool moved = pose != b->synced;
        Vec3 position = pose.position;
        Quat rotation = pose.rotation;
        const bool swept = b->kinematic && (b->movePosition || b->moveRotation);
        if (b->movePosition) {
            position = *b->movePosition;
            moved = true;
        }
        if (b->moveRotation) {
            rotation = glm::normalize(*b->moveRotation);
            moved = true;
        }
        // Children placed relative to the body (a child object moved by hand).
        bool childMoved = false;
        for (ColliderState* c : b->children) {
            const btTransform local = localInBody(*c, object);
            if (!(local == c->childLocal)) {
                c->childLocal = local;
                childMoved = true;
            }
        }
        const Vec3 com = pose.scale * rb.centerOfMass;
        const bool comMoved = com != b->comScaled;
        if (comMoved) {
            // The body's material keeps its motion: the new centre moves with v + ω × Δ.
            const btVector3 delta = toBt(rotation * (com - b->comScaled));
            const btVector3 v = b->body->getLinearVelocity() + b->body->getAngularVelocity().cross(delta);
            b->comScaled = com;
            b->body->setLinearVelocity(v);
            b->comSerial += 1;
        }
        if (comMoved || childMoved) {
            const int count = static_cast<int>(b->children.size());
            for (int i = 0; i < count; ++i) {
                const ColliderState* c = b->children[static_cast<std::size_t>(i)];
                b->compound->updateChildTransform(i, comFrame(*b, c->childLocal), i == count - 1);
            }
            // A lone child moved off the centre (or back onto it) changes the shape to collide with.
            if (btCollisionShape* shape = collisionShapeFor(*b); shape != b->body->getCollisionShape()) {
                useShape(w, *b, shape);
            }
            if (childMoved) {
                recomputeInertia(*b);
                applyMassProps(*b);
            }
        }
        if (moved || comMoved) {
            const btTransform t = bodyTransformFor(*b, position, rotation);
            b->body->setWorldTransform(t);
            // A kinematic body moved by movePosition / moveRotation sweeps: Bullet derives its
            // velocity from the last pose to this one, and it pushes what is in the way. Set
            // by its transform it jumps like a dynamic one; a sweep would give it the jump's
            // speed for a step, and a car placed on the grid would fling its jointed wheels.
            if (!swept) b->body->setInterpolationWorldTransform(t);
            b->body->updateInertiaTensor();
            w.world.updateSingleAabb(b->body.get());
            b->synced = Pose{position, rotation, pose.scale};
        }
    }

    for (ColliderState* c : w.colliders) {
        if (c->placement != Placement::Standalone) continue;
        const Pose pose = worldPoseOf(c->owner->object());
        if (pose == c->pose) continue;
        c->pose = pose;
        c->object->setWorldTransform(
            toBt(c->owner->object().transform().transformPoint(c->builtSpec.center), pose.rotation));
        w.world.updateSingleAabb(c->object.get());
    }
}

btTransform objectTransform(const BodyState& b) {
    const btTransform& t = b.body->getWorldTransform();
    return btTransform(t.getBasis(), t.getOrigin() - t.getBasis() * toBt(b.comScaled));
}

btVector3 basisAxis(const btTransform& t, int axis) { return t.getBasis().getColumn(axis); }

void buildJoint(WorldImpl& w, JointState& j) {
    ConfigurableJoint& joint = *j.owner;
    j.constraint.reset();
    w.jointLinksDirty = true;
    j.own = j.connected = nullptr;
    RigidBody* ownBody = joint.object().getComponent<RigidBody>();
    if (ownBody == nullptr) return;
    const auto& ownState = PhysicsWorldAccess::state(*ownBody);
    if (!ownState || ownState->world != &w) return;
    BodyState* connected = nullptr;
    if (RigidBody* other = joint.connectedBody.get()) {
        const auto& otherState = PhysicsWorldAccess::state(*other);
        if (!otherState || otherState->world != &w || otherState.get() == ownState.get()) return;
        connected = otherState.get();
    } else if (joint.connectedBody.slotId().generation != 0) {
        return;  // its body is gone: nothing to hold on to
    }
    BodyState& own = *ownState;

    // Joint frame in the own object's frame: x = axis, y = secondary made perpendicular, z = x × y.
    Vec3 x = glm::length(joint.axis) > 1e-6f ? glm::normalize(joint.axis) : kRight;
    Vec3 y = joint.secondaryAxis - x * glm::dot(joint.secondaryAxis, x);
    if (glm::length(y) < 1e-6f) {
        y = std::abs(x.y) < 0.9f ? kUp - x * x.y : kForward - x * x.z;
    }
    y = glm::normalize(y);
    const Vec3 z = glm::cross(x, y);
    const Vec3 ownScale = joint.object().transform().lossyScale();
    btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    j.frameOwn = btTransform(basis, toBt(ownScale * joint.anchor));
    const btTransform world = objectTransform(own) * j.frameOwn;
    j.frameConnected = connected != nullptr ? objectTransform(*connected).inverse() * world : world;
    j.own = &own;
    j.connected = connected;
    j.ownComSerial = own.comSerial;
    j.connectedComSerial = connected ? connected->comSerial : 0;

    // Bullet: A is the connected body (or the world), so the limits lie along its axes and a
    // wheel that spins does not carry its suspension axis round with it.
    const btTransform frameB = comFrame(own, j.frameOwn);
    if (connected != nullptr) {
        const btTransform frameA = comFrame(*connected, j.frameConnected);
        j.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*connected->body, *own.body, frameA, frameB,
                                                                          RO_XYZ);
    } else {
        j.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*own.body, frameB, RO_XYZ);
    }
    j.builtAnchor = joint.anchor;
    j.builtAxis = joint.axis;
    j.builtSecondary = joint.secondaryAxis;
    j.builtConnected = joint.connectedBody.slotId();
    j.builtCollision = joint.enableCollision;
    w.world.addConstraint(j.constraint.get(), !joint.enableCollision);
}

void applyLimits(JointState& j) {
    const ConfigurableJoint& joint = *j.owner;
    const JointMotion linear[3] = {joint.xMotion, joint.yMotion, joint.zMotion};
    for (int i = 0; i < 3; ++i) {
        const float limit = std::abs(joint.linearLimit);
        switch (linear[i]) {
        case JointMotion::Locked: j.constraint->setLimit(i, 0, 0); break;
        case JointMotion::Limited: j.constraint->setLimit(i, -limit, limit); break;
        case JointMotion::Free: j.constraint->setLimit(i, 1, -1); break;
        }
    }
    const JointMotion angular[3] = {joint.angularXMotion, joint.angularYMotion, joint.angularZMotion};
    const float low[3] = {joint.lowAngularXLimit, -std::abs(joint.angularYLimit), -std::abs(joint.angularZLimit)};
    const float high[3] = {joint.highAngularXLimit, std::abs(joint.angularYLimit), std::abs(joint.angularZLimit)};
    for (int i = 0; i < 3; ++i) {
        switch (angular[i]) {
        case JointMotion::Locked: j.constraint->setLimit(3 + i, 0, 0); break;
        case JointMotion::Limited:
            j.constraint->setLimit(3 + i, glm::radians(std::min(low[i], high[i])), glm::radians(std::max(low[i], high[i])));
            break;
        case JointMotion::Free: j.constraint->setLimit(3 + i, 1, -1); break;
        }
    }
}

// The drives ride on Bullet's joint springs: the spring's impulse enters the constraint solver
// together with the contacts, so a body at rest sits exactly force / k from its target, and the
// solver's velocity bound keeps stiff springs on light bodies from overshooting. The maximum
// force is kept by moving the spring's equilibrium no further than maximumForce / k away.
void applyDrives(JointState& j, float dt) {
    const ConfigurableJoint& joint = *j.owner;
    const JointMotion motions[3] = {joint.xMotion, joint.yMotion, joint.zMotion};
    const JointDrive* drives[3] = {&joint.xDrive, &joint.yDrive, &joint.zDrive};
    const btTransform ownObject = objectTransform(*j.own);
    const btVector3 anchor = ownObject * j.frameOwn.getOrigin();
    const btTransform rest = j.connected ? objectTransform(*j.connected) * j.frameConnected : j.frameConnected;
    for (int i = 0; i < 3; ++i) {
        const JointDrive& drive = *drives[i];
        const float k = std::max(drive.positionSpring, 0.0f);
        const float c = std::max(drive.positionDamper, 0.0f);
        if (motions[i] == JointMotion::Locked || (k == 0.0f && c == 0.0f)) {
            j.constraint->enableSpring(i, false);
            continue;
        }
        const btVector3 axis = basisAxis(rest, i);
        // The solver carries springs up to ω·dt = kStiffestSpring; a stiffer one is softened to
        // that (its sag grows, it stays stable).
        const btScalar inverseMass = (j.own->kinematic ? 0 : j.own->body->getInvMass()) +
                                     (j.connected && !j.connected->kinematic ? j.connected->body->getInvMass() : 0);
        float stiffness = k;
        if (inverseMass > 0) {
            const float limit = static_cast<float>(kStiffestSpring * kStiffestSpring / (dt * dt * inverseMass));
            stiffness = std::min(stiffness, limit);
        }
        const float offset = static_cast<float>((anchor - rest.getOrigin()).dot(axis));
        float equilibrium = joint.targetPosition[i];
        const float maxForce = std::max(drive.maximumForce, 0.0f);
        float springForce = stiffness * std::abs(offset - equilibrium);
        if (springForce > maxForce) {
            equilibrium = offset - std::copysign(maxForce / stiffness, offset - equilibrium);
            springForce = maxForce;
        }
        // The damper gets what the maximum force leaves.
        auto pointVelocity = [](const BodyState* b, const btVector3& point) {
            if (b == nullptr) return btVector3(0, 0, 0);
            return b->body->getVelocityInLocalPoint(point - b->body->getCenterOfMassPosition());
        };
        const float speed = std::abs(static_cast<float>(
            (pointVelocity(j.own, anchor) - pointVelocity(j.connected, rest.getOrigin())).dot(axis)));
        // A damper past m / dt would reverse the motion within a step.
        float damping = inverseMass > 0 ? std::min(c, static_cast<float>(1.0 / (dt * inverseMass))) : c;
        if (damping * speed > maxForce - springForce) damping = speed > 0.0f ? (maxForce - springForce) / speed : c;
        j.constraint->enableSpring(i, true);
        j.constraint->setStiffness(i, stiffness, false);
        j.constraint->setDamping(i, std::max(damping, 0.0f), false);
        j.constraint->setEquilibriumPoint(i, equilibrium);
    }
}

void syncJoints(WorldImpl& w, float dt) {
    for (JointState* j : w.joints) {
        const ConfigurableJoint& joint = *j->owner;
        const bool stale = !j->constraint || joint.anchor != j->builtAnchor || joint.axis != j->builtAxis ||
                           joint.secondaryAxis != j->builtSecondary ||
                           !(joint.connectedBody.slotId() == j->builtConnected) ||
                           joint.enableCollision != j->builtCollision;
        if (stale) {
            if (j->constraint) w.world.removeConstraint(j->constraint.get());
            buildJoint(w, *j);
            if (!j->constraint) continue;
        }
        if (j->own->comSerial != j->ownComSerial ||
            (j->connected != nullptr && j->connected->comSerial != j->connectedComSerial)) {
            const btTransform frameB = comFrame(*j->own, j->frameOwn);
            const btTransform frameA =
                j->connected ? comFrame(*j->connected, j->frameConnected) : j->frameConnected;
            j->constraint->setFrames(frameA, frameB);
            j->ownComSerial = j->own->comSerial;
            j->connectedComSerial = j->connected ? j->connected->comSerial : 0;
        }
        applyLimits(*j);
        applyDrives(*j, dt);
    }
}

// Who may not meet whom (see Dispatcher), from the joints as they stand. Pairs of bodies whose
// links changed lose their cached contacts, so no stale one outlives the change.
void refreshJointLinks(WorldImpl& w) {
    if (!w.jointLinksDirty) return;
    w.jointLinksDirty = false;
    std::vector<std::vector<const BodyState*>> before;
    before.reserve(w.bodies.size());
    for (BodyState* b : w.bodies) before.push_back(std::exchange(b->jointedWithoutContact, {}));
    for (const JointState* j : w.joints) {
        if (!j->constraint || j->builtCollision || j->own == nullptr || j->connected == nullptr) continue;
        j->own->jointedWithoutContact.push_back(j->connected);
        j->connected->jointedWithoutContact.push_back(j->own);
    }
    for (std::size_t i = 0; i < w.bodies.size(); ++i) {
        BodyState& b = *w.bodies[i];
        if (b.jointedWithoutContact == before[i]) continue;
        btOverlappingPairCache& pairs = *w.world.getPairCache();
        if (b.inDynamicsWorld && b.body->getBroadphaseHandle() != nullptr) {
            pairs.cleanProxyFromPairs(b.body->getBroadphaseHandle(), &w.dispatcher);
        }
        for (ColliderState* c : b.triggers) {
            if (c->object && c->object->getBroadphaseHandle() != nullptr) {
                pairs.cleanProxyFromPairs(c->object->getBroadphaseHandle(), &w.dispatcher);
            }
        }
    }
}

void applyPushes(WorldImpl& w) {
    for (BodyState* b : w.bodies) {
        if (!b->kinematic) {
            if (!b->deltaV.isZero()) b->body->setLinearVelocity(b->body->getLinearVelocity() + b->deltaV);
            if (!b->deltaW.isZero()) b->body->setAngularVelocity(b->body->getAngularVelocity() + b->deltaW);
        }
        b->deltaV.setZero();
        b->deltaW.setZero();
        b->preStepV = b->body->getLinearVelocity();
        b->preStepW = b->body->getAngularVelocity();
    }
}

void writeBack(WorldImpl& w) {
    if (w.writeOrderDirty) {
        w.writeOrder = w.bodies;
        for (BodyState* b : w.writeOrder) b->depth = depthOf(b->owner->object());
        std::stable_sort(w.writeOrder.begin(), w.writeOrder.end(),
                         [](const BodyState* a, const BodyState* b) { return a->depth < b->depth; });
        w.writeOrderDirty = false;
    }
    for (BodyState* b : w.writeOrder) {
        Transform& t = b->owner->object().transform();
        if (b->kinematic) {
            // A kinematic body is where its transform (or its move) put it; writing the pose
            // back would only add rounding.
            if (b->movePosition) t.setPosition(*b->movePosition);
            if (b->moveRotation) t.setRotation(glm::normalize(*b->moveRotation));
        } else {
            const btTransform& bt = b->body->getWorldTransform();
            const Quat rotation = fromBt(bt.getRotation());
            t.setPosition(fromBt(bt.getOrigin()) - rotation * b->comScaled);
            t.setRotation(rotation);
        }
        b->movePosition.reset();
        b->moveRotation.reset();
    }
    for (BodyState* b : w.writeOrder) b->synced = worldPoseOf(b->owner->object());
    // Triggers that ride on bodies follow them now, so the next step sees them in place.
    for (BodyState* b : w.bodies) {
        for (ColliderState* c : b->triggers) {
            const Pose pose = worldPoseOf(c->owner->object());
            if (pose == c->pose) continue;
            c->pose = pose;
            c->object->setWorldTransform(
                toBt(c->owner->object().transform().transformPoint(c->builtSpec.center), pose.rotation));
        }
    }
}

// Resets a record for reuse; its contact list keeps its capacity, so steady contact traffic
// allocates nothing.
void resetCollision(Collision& c) {
    c.collider = {};
    c.rigidbody = {};
    c.thisCollider = {};
    c.contacts.clear();
    c.relativeVelocity = Vec3(0.0f);
    c.impulse = Vec3(0.0f);
}

void fillCollision(WorldImpl& w, const ContactPair& pair, Collision& forLow, Collision& forHigh) {
    resetCollision(forLow);
    resetCollision(forHigh);
    forLow.collider = pair.high->owner;
    forLow.thisCollider = pair.low->owner;
    forHigh.collider = pair.low->owner;
    forHigh.thisCollider = pair.high->owner;
    if (pair.high->body) forLow.rigidbody = pair.high->body->owner;
    if (pair.low->body) forHigh.rigidbody = pair.low->body->owner;
    const int manifolds = w.dispatcher.getNumManifolds();
    bool first = true;
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold* manifold = w.dispatcher.getManifoldByIndexInternal(m);
        for (int p = 0; p < manifold->getNumContacts(); ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            const ColliderState* a = colliderFor(w, manifold->getBody0(), point.m_index0);
            const ColliderState* b = colliderFor(w, manifold->getBody1(), point.m_index1);
            // Bullet's normal points from B toward A; for the low side it must point toward low.
            btVector3 normal;
            if (a == pair.low && b == pair.high) normal = point.m_normalWorldOnB;
            else if (a == pair.high && b == pair.low) normal = -point.m_normalWorldOnB;
            else continue;
            if (point.getDistance() > kContactOffset) continue;
            const btVector3 at = (point.getPositionWorldOnA() + point.getPositionWorldOnB()) * btScalar(0.5);
            forLow.contacts.push_back(ContactPoint{fromBt(at), fromBt(normal), point.getDistance()});
            forHigh.contacts.push_back(ContactPoint{fromBt(at), -fromBt(normal), point.getDistance()});
            forLow.impulse += fromBt(normal * point.getAppliedImpulse());
            if (first) {
                auto velocityAt = [&](const ColliderState* c) {
                    if (c->body == nullptr) return btVector3(0, 0, 0);
                    const BodyState& moving = *c->body;
                    return moving.preStepV + moving.preStepW.cross(at - moving.body->getCenterOfMassPosition());
                };
                forLow.relativeVelocity = fromBt(velocityAt(pair.high) - velocityAt(pair.low));
                first = false;
            }
        }
    }
    forHigh.impulse = -forLow.impulse;
    forHigh.relativeVelocity = -forLow.relativeVelocity;
}

// World bounds of a placed collider.
bool colliderBounds(const ColliderState& c, btVector3& lo, btVector3& hi) {
    if (c.placement == Placement::Standalone && c.object) {
        c.shape->getAabb(c.object->getWorldTransform(), lo, hi);
        return true;
    }
    if (c.placement == Placement::Compound && c.body != nullptr && c.childIndex >= 0) {
        const btTransform world = c.body->body->getWorldTransform() * c.body->compound->getChildTransform(c.childIndex);
        c.shape->getAabb(world, lo, hi);
        return true;
    }
    return false;
}

void gatherContacts(WorldImpl& w) {
    w.current.clear();
    const int manifolds = w.dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold* manifold = w.dispatcher.getManifoldByIndexInternal(m);
        ColliderState* lastA = nullptr;
        ColliderState* lastB = nullptr;
        for (int p = 0; p < manifold->getNumContacts(); ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            ColliderState* a = colliderFor(w, manifold->getBody0(), point.m_index0);
            ColliderState* b = colliderFor(w, manifold->getBody1(), point.m_index1);
            if (a == nullptr || b == nullptr || a == b) continue;
            const bool trigger = a->placedAsTrigger || b->placedAsTrigger;
            if (point.getDistance() > (trigger ? 0.0f : kContactOffset)) continue;
            if (a == lastA && b == lastB) continue;
            lastA = a;
            lastB = b;
            if (b->order < a->order) std::swap(a, b);
            w.current.push_back(ContactPair{a->order, b->order, a, b, trigger});
        }
    }
    auto sortUnique = [&] {
        std::sort(w.current.begin(), w.current.end());
        w.current.erase(std::unique(w.current.begin(), w.current.end(),
                                    [](const ContactPair& x, const ContactPair& y) { return x.samePair(y); }),
                        w.current.end());
    };
    sortUnique();
    // Bullet drops a compound child's contact when rounding lifts it off by a hair (its bounds
    // are tested exactly); a solid pair stays touching while their bounds, grown by the contact
    // offset, still meet, so resting contacts never flicker.
    const std::size_t found = w.current.size();
    for (const ContactPair& pair : w.previous) {
        if (pair.trigger) continue;
        if (std::binary_search(w.current.begin(), w.current.begin() + static_cast<std::ptrdiff_t>(found), pair)) continue;
        btVector3 lo0, hi0, lo1, hi1;
        if (!colliderBounds(*pair.low, lo0, hi0) || !colliderBounds(*pair.high, lo1, hi1)) continue;
        const btVector3 grow(kContactOffset, kContactOffset, kContactOffset);
        if (TestAabbAgainstAabb2(lo0 - grow, hi0 + grow, lo1, hi1)) w.current.push_back(pair);
    }
    if (w.current.size() != found) sortUnique();

    // Events of earlier steps stay in the list as spare records (see resetCollision).
    w.eventCount = 0;
    auto add = [&](PendingEvent::Kind kind, const ContactPair& pair) {
        if (w.eventCount == w.events.size()) w.events.emplace_back();
        PendingEvent& e = w.events[w.eventCount++];
        e.kind = kind;
        e.low = pair.low->owner;
        e.high = pair.high->owner;
        if (kind == PendingEvent::Kind::CollisionEnter) fillCollision(w, pair, e.forLow, e.forHigh);
    };
    std::size_t i = 0;
    std::size_t k = 0;
    while (i < w.current.size() || k < w.previous.size()) {
        if (k == w.previous.size() || (i < w.current.size() && w.current[i] < w.previous[k])) {
            const ContactPair& pair = w.current[i++];
            add(pair.trigger ? PendingEvent::Kind::TriggerEnter : PendingEvent::Kind::CollisionEnter, pair);
        } else if (i == w.current.size() || w.previous[k] < w.current[i]) {
            const ContactPair& pair = w.previous[k++];
            if (pair.trigger) add(PendingEvent::Kind::TriggerExit, pair);
        } else {
            ++i;
            ++k;
        }
    }
    w.previous.swap(w.current);
}

bool inWorld(const WorldImpl& w, const Collider& c) {
    const auto& state = PhysicsWorldAccess::state(c);
    return state && state->world == &w && state->placement != Placement::None;
}

void deliverTo(SceneObject& object, PendingEvent::Kind kind, Collider& other, const Collision& record) {
    for (std::size_t i = 0; i < object.components().size(); ++i) {
        Component& component = *object.components()[i];
        if (!component.isActiveAndEnabled()) continue;
        switch (kind) {
        case PendingEvent::Kind::TriggerEnter: HookDispatch::triggerEnter(component, other); break;
        case PendingEvent::Kind::TriggerExit: HookDispatch::triggerExit(component, other); break;
        case PendingEvent::Kind::CollisionEnter: HookDispatch::collisionEnter(component, record); break;
        }
    }
}

void deliverSide(WorldImpl& w, Collider& self, Collider& other, PendingEvent::Kind kind, const Collision& record) {
    const ColliderState* state = PhysicsWorldAccess::state(self).get();
    SceneObject* bodyObject = state && state->body ? &state->body->owner->object() : nullptr;
    deliverTo(self.object(), kind, other, record);
    if (bodyObject != nullptr && bodyObject != &self.object() && inWorld(w, self) && inWorld(w, other)) {
        deliverTo(*bodyObject, kind, other, record);
    }
}

}  // namespace
}  // namespace detail

using detail::PhysicsWorldAccess;
using detail::WorldImpl;

PhysicsWorld::PhysicsWorld() : m_impl(std::make_unique<WorldImpl>(*this)) {}

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::of(Scene& scene) {
    if (PhysicsWorld* existing = find(scene)) return *existing;
    DS_ASSERT(scene.physics() == nullptr, "the scene already has a physics hook of another kind");
    auto made = std::make_unique<PhysicsWorld>();
    PhysicsWorld& world = *made;
    scene.setPhysics(std::move(made));
    return world;
}

// Every query asks for the active scene's world: an exact type check costs a pointer compare,
// where a dynamic_cast walks the hierarchy comparing type names.
PhysicsWorld* PhysicsWorld::find(const Scene& scene) {
    PhysicsHook* hook = scene.physics();
    if (hook == nullptr || typeid(*hook) != typeid(PhysicsWorld)) return nullptr;
    return static_cast<PhysicsWorld*>(hook);
}

void PhysicsWorld::simulate(float stepSeconds) {
    WorldImpl& w = *m_impl;
    detail::PhysicsTimings& timings = detail::PhysicsTimings::current();
    const bool timed = timings.enabled;
    std::chrono::steady_clock::time_point start;
    if (timed) start = std::chrono::steady_clock::now();
    detail::syncBeforeStep(w);
    detail::syncJoints(w, stepSeconds);
    detail::refreshJointLinks(w);
    detail::applyPushes(w);
    std::chrono::steady_clock::time_point stepStart;
    double inBullet = 0;
    if (timed) {
        stepStart = std::chrono::steady_clock::now();
        timings.sync += std::chrono::duration<double>(stepStart - start).count();
        inBullet = timings.collision + timings.solver;
    }
    // One internal step of exactly stepSeconds: no sub-stepping, no interpolation.
    w.world.stepSimulation(stepSeconds, 0, stepSeconds);
    std::chrono::steady_clock::time_point backStart;
    if (timed) {
        backStart = std::chrono::steady_clock::now();
        const double bullet = std::chrono::duration<double>(backStart - stepStart).count();
        timings.integrate += bullet - (timings.collision + timings.solver - inBullet);
    }
    detail::writeBack(w);
    detail::gatherContacts(w);
    if (timed) {
        timings.writeBack += detail::secondsSince(backStart);
        timings.steps += 1;
    }
    w.steps += 1;
}

void PhysicsWorld::deliverEvents() {
    WorldImpl& w = *m_impl;
    for (std::size_t i = 0; i < w.eventCount; ++i) {
        detail::PendingEvent& e = w.events[i];
        Collider* low = e.low.get();
        Collider* high = e.high.get();
        if (low == nullptr || high == nullptr || low->isDestroying() || high->isDestroying()) continue;
        if (!detail::inWorld(w, *low) || !detail::inWorld(w, *high)) continue;
        detail::deliverSide(w, *low, *high, e.kind, e.forLow);
        if (high->isDestroying() || low->isDestroying()) continue;
        if (!detail::inWorld(w, *low) || !detail::inWorld(w, *high)) continue;
        detail::deliverSide(w, *high, *low, e.kind, e.forHigh);
    }
    w.eventCount = 0;
}

std::uint64_t PhysicsWorld::stepCount() const { return m_impl->steps; }
std::size_t PhysicsWorld::bodyCount() const { return m_impl->bodies.size(); }
std::size_t PhysicsWorld::colliderCount() const { return m_impl->colliders.size(); }

}  // namespace ds
