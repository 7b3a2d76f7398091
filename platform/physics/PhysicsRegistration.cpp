// Bodies, colliders and joints joining and leaving their world, and the structure (which
// collider sits in which body's compound, which stands alone) brought up to date.

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/WorldParts.h"

namespace ds::detail {

// Ties rigid bodies, colliders and joints to their Bullet side. Registering creates a state
// object, links it into the world's lists and stores it in the component; unregistering takes the
// state back and clears what points at it before it dies. A new collider has no shape or place
// yet: registration only sets structureDirty, and refreshStructure later finds its body, builds
// the shape and puts it in that body's compound or in the world on its own. Bodies and standalone
// colliders each hold a slot in w.table, and the slot's index is the Bullet user index that
// colliderFor reads back.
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

// A negative index means no slot is held. The entry is blanked but the table never shrinks, so
// other objects' indices stay valid. The caller must drop its own index: freeing one twice would
// hand the same slot to two owners.
void freeTable(WorldImpl& w, int index) {
    if (index < 0) return;
    w.table[static_cast<std::size_t>(index)] = TableEntry{};
    w.freeTable.push_back(index);
}

// Matches raw pointers in both lists, because a pair left behind would dangle once the collider's
// state is destroyed. No exit event is queued here.
void forgetContacts(WorldImpl& w, const ColliderState* c) {
    std::erase_if(w.previous, [c](const ContactPair& p) { return p.low == c || p.high == c; });
    std::erase_if(w.current, [c](const ContactPair& p) { return p.low == c || p.high == c; });
}

// --- Placement ------------------------------------------------------------------------------------

void removePlacement(WorldImpl& w, ColliderState& c) {
    // Only the membership goes here. Bullet's compound keeps pointing at the shape until
    // rebuildCompound runs, so the shape has to outlive this call.
    if (c.placement == Placement::Compound && c.body != nullptr) {
        std::erase(c.body->children, &c);
        c.body->compoundDirty = true;
    } else if (c.placement == Placement::Standalone && c.object) {
        // The object must leave the Bullet world before reset() frees it. The shape stays with the
        // collider for a later placement.
        w.world.removeCollisionObject(c.object.get());
        w.rayIndex.invalidate();
        freeTable(w, c.tableIndex);
        c.tableIndex = -1;
        c.object.reset();
        if (c.body != nullptr) std::erase(c.body->triggers, &c);
    }
    c.placement = Placement::None;
    c.body = nullptr;
    c.childIndex = -1;
}

// Needs a built shape and a collider without a placement, since the object only borrows c.shape.
// refreshStructure passes a body only for triggers, so a non-null body means an attached trigger.
void placeStandalone(WorldImpl& w, ColliderState& c, BodyState* body, bool trigger) {
    c.object = std::make_unique<btCollisionObject>();
    c.object->setCollisionShape(c.shape.get());
    c.pose = worldPoseOf(c.owner->object());
    c.object->setWorldTransform(
        toBt(c.owner->object().transform().transformPoint(c.builtSpec.center), c.pose.rotation));
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    // A trigger takes part in overlap tests without pushing anything. Attached to a body it is
    // kinematic, because it moves with that body; otherwise it is static like a plain collider.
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
    // The dynamics world's default arguments would file the object in the static group and mask it
    // from that same group; the masks given here exclude no group.
    w.world.addCollisionObject(c.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    w.rayIndex.invalidate();
}

// Records membership only. The Bullet compound is rebuilt after all colliders are placed, so
// several new children cost one rebuild.
void placeInCompound(ColliderState& c, BodyState& body) {
    c.body = &body;
    c.placement = Placement::Compound;
    c.placedAsTrigger = false;
    c.childLocal = localInBody(c, body.owner->object());
    insertByOrder(body.children, &c);
    body.compoundDirty = true;
}

// The nearest body wins, starting with the collider's own object: a collider on a wheel with its
// own body belongs to the wheel, not to the car above it. A body that is unregistered or in
// another world is passed over and the climb goes on.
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


// --- Registration ---------------------------------------------------------------------------------

WorldImpl* activeWorld(Engine& engine) {
    return &PhysicsWorldAccess::impl(PhysicsWorld::of(engine.activeScene()));
}

btDiscreteDynamicsWorld& dynamics(WorldImpl& world) { return world.world; }

float bulletDamping(float drag, float stepSeconds) {
    // Written as a negated test so that NaN also gives no damping.
    if (!(drag > 0.0f)) return 0.0f;
    // Bullet scales velocity by (1 − d)^dt each step; choose d so that equals 1 / (1 + drag · dt).
    const double factor = std::pow(1.0 + static_cast<double>(drag) * stepSeconds, -1.0 / stepSeconds);
    // With drag 1 and a step of 0.02 s, factor is 1.02^-50 ≈ 0.372 and d ≈ 0.628; Bullet then
    // scales by 0.372^0.02 ≈ 0.980, which is 1 / 1.02. The result holds only for the step length
    // it was computed with.
    return static_cast<float>(std::clamp(1.0 - factor, 0.0, 1.0));
}

ColliderState* colliderFor(WorldImpl& w, const btCollisionObject* object, int childIndex) {
    const int index = object->getUserIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= w.table.size()) return nullptr;
    const TableEntry& e = w.table[static_cast<std::size_t>(index)];
    if (e.collider != nullptr) return e.collider;
    if (e.body == nullptr) return nullptr;
    // Relies on children having the same order as the compound's child shapes.
    if (childIndex >= 0 && static_cast<std::size_t>(childIndex) < e.body->children.size()) {
        return e.body->children[static_cast<std::size_t>(childIndex)];
    }
    // A body that uses its lone child's shape directly yields no child index, so a single child is
    // the answer. With several the hit would be ambiguous, hence null.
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
    // The floor matters because Bullet treats a mass of zero as a static body.
    b->mass = std::max(rb.mass, kMinimumMass);
    b->kinematic = rb.isKinematic;
    b->gravity = rb.useGravity;
    b->drag = rb.drag;
    b->angularDrag = rb.angularDrag;
    const Pose pose = worldPoseOf(rb.object());
    // Bullet's body origin is the centre of mass, so this must be set before the start transform
    // is derived. A scale of 2 and a centre of (0, 0.5, 0) give (0, 1, 0).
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
    // Colliders already placed at or below this object may now belong to this body.
    w.structureDirty = true;
    // Moving the pointer leaves the state at its address, so the raw pointers already stored in
    // the table and lists stay valid.
    slot = std::move(b);
}

void unregisterBody(RigidBody& rb) {
    auto& slot = PhysicsWorldAccess::state(rb);
    if (!slot) return;
    // Emptying the slot first makes a repeated call a no-op and hides the body from ownerBodyOf.
    std::unique_ptr<BodyState> b = std::move(slot);
    if (b->world == nullptr) return;
    WorldImpl& w = *b->world;
    // A constraint refers to both Bullet bodies, so it has to go before either does. The joint
    // itself stays registered, and syncJoints tries to build it again because its constraint is
    // null.
    for (JointState* j : w.joints) {
        if (j->own != b.get() && j->connected != b.get()) continue;
        if (j->constraint) w.world.removeConstraint(j->constraint.get());
        j->constraint.reset();
        j->own = j->connected = nullptr;
    }
    // Done by hand because removePlacement would erase from the list being walked. With placement
    // None, the next refreshStructure finds these colliders a new home.
    for (ColliderState* c : b->children) {
        forgetContacts(w, c);
        c->placement = Placement::None;
        c->body = nullptr;
        c->childIndex = -1;
    }
    b->children.clear();
    // A copy, since removePlacement erases each trigger from b->triggers.
    const std::vector<ColliderState*> triggers = b->triggers;
    for (ColliderState* c : triggers) {
        forgetContacts(w, c);
        removePlacement(w, *c);
    }
    removeFromDynamics(w, *b);
    freeTable(w, b->tableIndex);
    // Other bodies hold raw pointers to this one in their no-contact lists.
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
    // Read before removePlacement clears c->body.
    BodyState* body = c->placement == Placement::Compound ? c->body : nullptr;
    removePlacement(w, *c);
    // The compound must stop pointing at this shape before the shape goes.
    if (body != nullptr) rebuildCompound(w, *body);
    forgetContacts(w, c.get());
    std::erase(w.colliders, c.get());
    w.structureDirty = true;
    w.retiredShapes.push_back(std::move(c->shape));
    if (c->meshBase) w.retiredShapes.push_back(std::move(c->meshBase));
    // Freed only after the object is gone and the compound rebuilt, as either could still point at
    // these shapes. Mesh data they use is held by c, which lives until return.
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
    // No constraint is made here; syncJoints builds it on its next pass.
    slot = std::move(j);
}

void unregisterJoint(ConfigurableJoint& joint) {
    auto& slot = PhysicsWorldAccess::state(joint);
    if (!slot) return;
    std::unique_ptr<JointState> j = std::move(slot);
    if (j->world == nullptr) return;
    if (j->constraint) j->world->world.removeConstraint(j->constraint.get());
    // Lets refreshJointLinks drop the contact ban this joint may have placed on its two bodies.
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
        // Applies to triggers too: a mesh under a body gets no placement at all. The flag keeps
        // later passes from logging it again.
        if (desc.kind == ShapeSpec::Kind::Mesh && body != nullptr) {
            if (!c->refusedLogged) {
                Log::error("MeshCollider on '{}' is under a RigidBody; mesh colliders are static only",
                           collider.object().name());
                c->refusedLogged = true;
            }
            usable = false;
        }
        // A solid collider under a body joins its compound; a trigger, or a collider with no body,
        // stands alone.
        const Placement wanted = !usable ? Placement::None
                                         : (trigger || body == nullptr ? Placement::Standalone : Placement::Compound);
        if (!rebuild && c->placement == wanted && c->body == body && c->placedAsTrigger == trigger &&
            (wanted != Placement::None || !usable)) {
            continue;
        }
        // The old placement goes before buildShape, so no standalone object is left holding a
        // shape that is being replaced.
        removePlacement(w, *c);
        if (rebuild) buildShape(w, *c, desc, scale);
        if (!usable || !c->shape) continue;
        if (wanted == Placement::Compound) {
            placeInCompound(*c, *body);
        } else {
            placeStandalone(w, *c, body, trigger);
        }
    }
    // Runs after the whole collider pass, when every child list is final. Only then can the
    // retired shapes and compounds be freed, since a dirty compound may still point at old shapes.
    for (BodyState* b : w.bodies) {
        if (b->compoundDirty) rebuildCompound(w, *b);
    }
    w.retiredShapes.clear();
    w.retiredCompounds.clear();
}

}  // namespace ds::detail
