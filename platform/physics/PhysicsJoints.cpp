// Joints on Bullet's 6-dof springs: frames, limits, drives, and who may not meet whom.

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/SceneObject.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/WorldParts.h"

namespace ds::detail {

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
            stiffness = std::min(stiffness, JointDrive::stiffestSpring(inverseMass, dt));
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
        float damping = inverseMass > 0 ? std::min(c, JointDrive::strongestDamper(inverseMass, dt)) : c;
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

}  // namespace ds::detail

namespace ds {

float JointDrive::stiffestSpring(float inverseMass, float dt) {
    return static_cast<float>(detail::kStiffestSpring * detail::kStiffestSpring / (dt * dt * inverseMass));
}

float JointDrive::strongestDamper(float inverseMass, float dt) { return static_cast<float>(1.0 / (dt * inverseMass)); }

}  // namespace ds
