/*
 * Hands a joint component to the physics layer while it is enabled and takes it back on disable or
 * destruction. The state kept in m_state holds the joint's two frames and its bodies, and the
 * offset from rest is computed from those frames and the bodies' current transforms.
 */
#include "platform/physics/ConfigurableJoint.h"

#include "platform/physics/BulletConvert.h"
#include "platform/physics/PhysicsState.h"

namespace ds {

DS_DEFINE_COMPONENT(ConfigurableJoint, Component)

void ConfigurableJoint::describe(TypeBuilder<ConfigurableJoint>& t) {
    t.field("connectedBody", &ConfigurableJoint::connectedBody)
        .field("anchor", &ConfigurableJoint::anchor)
        .field("axis", &ConfigurableJoint::axis)
        .field("secondaryAxis", &ConfigurableJoint::secondaryAxis)
        .field("xMotion", &ConfigurableJoint::xMotion)
        .field("yMotion", &ConfigurableJoint::yMotion)
        .field("zMotion", &ConfigurableJoint::zMotion)
        .field("angularXMotion", &ConfigurableJoint::angularXMotion)
        .field("angularYMotion", &ConfigurableJoint::angularYMotion)
        .field("angularZMotion", &ConfigurableJoint::angularZMotion)
        .field("linearLimit", &ConfigurableJoint::linearLimit)
        .field("lowAngularXLimit", &ConfigurableJoint::lowAngularXLimit)
        .field("highAngularXLimit", &ConfigurableJoint::highAngularXLimit)
        .field("angularYLimit", &ConfigurableJoint::angularYLimit)
        .field("angularZLimit", &ConfigurableJoint::angularZLimit)
        .field("xDrive", &ConfigurableJoint::xDrive)
        .field("yDrive", &ConfigurableJoint::yDrive)
        .field("zDrive", &ConfigurableJoint::zDrive)
        .field("targetPosition", &ConfigurableJoint::targetPosition)
        .field("enableCollision", &ConfigurableJoint::enableCollision);
}

ConfigurableJoint::ConfigurableJoint() = default;
// Repeats what onDisable does, so unregisterJoint has to accept a joint that is already out of the
// world.
ConfigurableJoint::~ConfigurableJoint() { detail::unregisterJoint(*this); }

void ConfigurableJoint::onEnable() { detail::registerJoint(*this); }
void ConfigurableJoint::onDisable() { detail::unregisterJoint(*this); }

Vec3 ConfigurableJoint::currentOffset() const {
    const detail::JointState* j = m_state.get();
    // Zero also covers a registered joint whose constraint has not been built yet.
    if (j == nullptr || j->world == nullptr || j->own == nullptr || !j->constraint) return kVec3Zero;
    // Bullet places a body at its centre of mass, while the joint frames are relative to the
    // object's origin. Unrotated, a body at y = 2 with comScaled.y = 0.5 has its object at y =
    // 1.5.
    auto objectTransform = [](const detail::BodyState& b) {
        const btTransform& t = b.body->getWorldTransform();
        return btTransform(t.getBasis(), t.getOrigin() - t.getBasis() * detail::toBt(b.comScaled));
    };
    const btVector3 anchorWorld = objectTransform(*j->own) * j->frameOwn.getOrigin();
    // With a connected body the rest frame moves and turns with it; without one, frameConnected is
    // already in world space.
    const btTransform rest = j->connected ? objectTransform(*j->connected) * j->frameConnected : j->frameConnected;
    const btVector3 d = anchorWorld - rest.getOrigin();
    // The columns are the rest frame's unit axes, so each dot product is the signed distance along
    // one of them.
    return Vec3(static_cast<float>(d.dot(rest.getBasis().getColumn(0))),
                static_cast<float>(d.dot(rest.getBasis().getColumn(1))),
                static_cast<float>(d.dot(rest.getBasis().getColumn(2))));
}

}  // namespace ds
