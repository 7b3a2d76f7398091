// Shapes, compounds and the mass, gravity and damping of bodies.

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/GriddedMeshShape.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/WorldParts.h"

namespace ds::detail {

// --- Shapes -------------------------------------------------------------------------------------

// Builds the collider's shape from its description and world scale; the centre is not part of the shape.
void buildShape(WorldImpl& w, ColliderState& c, const ShapeSpec& desc, const Vec3& scale) {
    // The body's compound still holds a raw pointer to the old shape until it is rebuilt, so the
    // old shape is parked in the retired list instead of being freed here.
    if (c.shape) w.retiredShapes.push_back(std::move(c.shape));
    if (c.meshBase) w.retiredShapes.push_back(std::move(c.meshBase));
    // localInBody and collisionShapeFor read the centre and kind back from builtSpec. The built
    // flag is set even when a mesh yields no shape, so it does not promise that c.shape is
    // non-null.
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
        // A half extent of 0.1 gets a margin of 0.02. At 0.2 the formula reaches 0.04, Bullet's
        // default margin, so the two cases join without a jump.
        if (smallest < 0.2f) box->setMargin(std::max(smallest * 0.2f, 1e-4f));
        c.shape = std::move(box);
        break;
    }
    case ShapeSpec::Kind::Sphere:
        // A sphere cannot be stretched, so the largest axis scale wins: radius 0.5 under scale (1,
        // 2, 3) becomes 1.5. The floor keeps a zero radius from giving an empty shape.
        c.shape = std::make_unique<btSphereShape>(std::max(std::abs(desc.radius) * largest, 1e-4f));
        break;
    case ShapeSpec::Kind::Capsule: {
        const int axis = std::clamp(desc.direction, 0, 2);
        const float along = s[axis];
        const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        const float radius = std::max(std::abs(desc.radius) * across, 1e-4f);
        // Bullet's capsule height leaves out the two caps. With height 2, radius 0.5, direction 1
        // and scale (1, 3, 2), the radius is 1 and the cylinder 6 - 2 = 4. A height below the
        // diameter collapses to a sphere.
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
        // Leaving here keeps c.shape null, since the old shape was moved out above.
        if (!c.mesh || c.mesh->triangleCount() == 0) break;
        const Status valid = c.mesh->validate(c.owner->object().name());
        if (!valid.ok()) {
            Log::error("MeshCollider on '{}' left out of the physics world: {}", c.owner->object().name(),
                       valid.error().message);
            c.mesh.reset();
            break;
        }
        // Bullet reads the indices and vertices in place through these pointers. c.mesh therefore
        // has to stay referenced, and its arrays must not reallocate, for as long as the shape is
        // used.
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
        auto bvh = std::make_unique<GriddedMeshShape>(c.meshInterface.get());
        if (s == Vec3(1.0f)) {
            c.shape = std::move(bvh);
        } else {
            // The scaled wrapper only points at the unscaled shape, so meshBase has to own that
            // one for the wrapper's lifetime.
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
    // Each pass carries the point from one object's frame into its parent's by scaling, rotating,
    // then translating. The body's own object is left out, because its pose is the body's
    // transform.
    for (const SceneObject* o = &c.owner->object(); o != nullptr && o != &bodyObject; o = o->parent()) {
        const Transform& t = o->transform();
        p = t.localPosition() + t.localRotation() * (t.localScale() * p);
        r = t.localRotation() * r;
    }
    // Bullet transforms carry no scale, so the body object's scale is baked into the offset. A
    // point at (2, 1, 0) under a body scaled by 3 ends at (6, 3, 0).
    p = bodyObject.transform().lossyScale() * p;
    return toBt(p, r);
}

// Bullet places a body's origin at its centre of mass, so child poses are shifted by it. A child
// at (0, 1, 0) with comScaled (0, 0.25, 0) lands at (0, 0.75, 0); its rotation is unchanged.
btTransform comFrame(const BodyState& b, const btTransform& local) {
    return btTransform(local.getBasis(), local.getOrigin() - toBt(b.comScaled));
}

// The result is for a total mass of 1. applyMassProps multiplies it by the real mass, so a change
// of mass alone needs no new pass over the children.
void recomputeInertia(BodyState& b) {
    if (b.children.empty()) {
        // With no colliders the body turns like a solid unit cube: (1 + 1) / 12 = 1/6 on each
        // axis.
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
        // The floor keeps flat shapes from having zero volume, so the division by total below
        // stays defined.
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
        // Two equal children at x = -1 and x = 1 have share 0.5 each and add 0.5 · 1 apiece about
        // y and z, so the offsets contribute 1 there and nothing about x.
        inertia += own + share * btVector3(d.y() * d.y() + d.z() * d.z(), d.x() * d.x() + d.z() * d.z(),
                                           d.x() * d.x() + d.y() * d.y());
    }
    b.unitInertia = inertia;
}

// Bullet takes zero mass as infinite, which is how contacts are kept from pushing a kinematic
// body. The world-space tensor is cached in the body, so it is refreshed after the change.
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
    // The comparison is exact on purpose: a bare shape has no child transform to hold even a tiny
    // offset, so anything but zero goes through the compound.
    if (!(frame.getOrigin() == btVector3(0, 0, 0))) return b.compound.get();
    // A sphere looks the same turned any way; the others must be unturned.
    if (kind != ShapeSpec::Kind::Sphere && !(frame.getBasis() == btMatrix3x3::getIdentity())) return b.compound.get();
    return c.shape.get();
}

// Points the body at its current collision shape; cached pair algorithms are shape specific,
// so they go when it changes.
void useShape(WorldImpl& w, BodyState& b, btCollisionShape* shape) {
    b.body->setCollisionShape(shape);
    // A body outside the world has no broadphase proxy, hence no cached pairs or bounds to
    // refresh.
    if (b.inDynamicsWorld && b.body->getBroadphaseHandle() != nullptr) {
        w.world.getPairCache()->cleanProxyFromPairs(b.body->getBroadphaseHandle(), &w.dispatcher);
        w.world.updateSingleAabb(b.body.get());
    }
}

// Needs every child to have a shape and a current childLocal. Inertia is computed before the mass
// is applied, and useShape comes last because collisionShapeFor may return the new compound.
void rebuildCompound(WorldImpl& w, BodyState& b) {
    auto fresh = std::make_unique<btCompoundShape>(false, static_cast<int>(b.children.size()));
    for (std::size_t i = 0; i < b.children.size(); ++i) {
        ColliderState* c = b.children[i];
        // colliderBounds uses this index to find the child's transform, so it must match the order
        // in which children are added.
        c->childIndex = static_cast<int>(i);
        fresh->addChildShape(comFrame(b, c->childLocal), c->shape.get());
    }
    // The body still points at the old compound until useShape runs, so it is retired rather than
    // destroyed.
    if (b.compound) w.retiredCompounds.push_back(std::move(b.compound));
    b.compound = std::move(fresh);
    recomputeInertia(b);
    applyMassProps(b);
    useShape(w, b, collisionShapeFor(b));
    b.compoundDirty = false;
}


// --- Bodies ---------------------------------------------------------------------------------------

btTransform bodyTransformFor(const BodyState& b, const Vec3& position, const Quat& rotation) {
    // The centre-of-mass offset turns with the object: position (0, 5, 0), a quarter turn about z
    // and comScaled (1, 0, 0) put the Bullet origin at (0, 6, 0).
    return btTransform(toBt(rotation), toBt(position + rotation * b.comScaled));
}

// Flags and mass are settled before addRigidBody, since Bullet sorts the body as static or moving
// while adding it.
void addToDynamics(WorldImpl& w, BodyState& b) {
    int flags = b.body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    b.body->setCollisionFlags(flags);
    applyMassProps(b);
    b.body->forceActivationState(DISABLE_DEACTIVATION);
    // Giving the filters explicitly avoids Bullet's default, which stops static and kinematic
    // bodies from pairing with each other.
    w.world.addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    w.rayIndex.invalidate();
    b.inDynamicsWorld = true;
}

void removeFromDynamics(WorldImpl& w, BodyState& b) {
    if (!b.inDynamicsWorld) return;
    w.world.removeRigidBody(b.body.get());
    w.rayIndex.invalidate();
    b.inDynamicsWorld = false;
}

// The flag stops Bullet from writing the world's gravity into the body, but the body keeps its own
// gravity value, so that has to be set or zeroed as well.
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
    // A mass of zero would make the body immovable in Bullet. The clamped value is what gets
    // stored and compared, so a mass below the minimum does not count as a change on each call.
    const float mass = std::max(rb.mass, kMinimumMass);
    if (rb.isKinematic != b.kinematic) {
        removeFromDynamics(w, b);
        b.kinematic = rb.isKinematic;
        b.mass = mass;
        b.body->setLinearVelocity(btVector3(0, 0, 0));
        b.body->setAngularVelocity(btVector3(0, 0, 0));
        // Bullet derives a kinematic body's velocity from the gap between this transform and the
        // current one. Making them equal avoids a false velocity right after the switch.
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
    // The component's raw values are compared and stored; the conversion for Bullet depends on the
    // fixed step length and is made only on a change.
    if (rb.drag != b.drag || rb.angularDrag != b.angularDrag) {
        b.drag = rb.drag;
        b.angularDrag = rb.angularDrag;
        b.body->setDamping(bulletDamping(b.drag, Time::kFixedDeltaTime),
                           bulletDamping(b.angularDrag, Time::kFixedDeltaTime));
    }
}

}  // namespace ds::detail
