/*
 * Passes a component's calls on to its Bullet body, and does so only while that body is in a
 * world. Each call that needs the body gets it through live(); without one, velocities read as
 * zero and changes are dropped. Velocities are written to Bullet at once, while pushes and turns
 * add up in the state's deltaV and deltaW, and pose moves wait there as requests. Enabling
 * registers the body; disabling or destroying it unregisters it.
 */
#include "platform/physics/RigidBody.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/PhysicsState.h"

namespace ds {

DS_DEFINE_COMPONENT(RigidBody, Component)

using detail::fromBt;
using detail::toBt;

namespace {
// Floor for the mass wherever a push divides by it, so a mass field of 0 gives a huge but finite
// velocity change.
constexpr float kMinimumMass = 1e-4f;

// A state whose world is null counts as no state, so callers have one null check to make.
detail::BodyState* live(const std::unique_ptr<detail::BodyState>& state) {
    return state && state->world != nullptr ? state.get() : nullptr;
}

/// The linear impulse (N·s) a push amounts to over one step.
Vec3 impulseFor(const Vec3& force, ForceMode mode, float mass) {
    // One call is worth one whole fixed step, whatever the rate at which the caller runs.
    const float dt = Time::kFixedDeltaTime;
    switch (mode) {
    case ForceMode::Force: return force * dt;
    // The mass put in here cancels when addForce divides by it: the result is force * dt for a
    // body of any mass.
    case ForceMode::Acceleration: return force * (mass * dt);
    case ForceMode::Impulse: return force;
    case ForceMode::VelocityChange: return force * mass;
    }
    // A mode outside the cases above counts as an impulse; addTorque ignores such a mode instead.
    return force;
}
}  // namespace

void RigidBody::describe(TypeBuilder<RigidBody>& t) {
    t.field("mass", &RigidBody::mass)
        .field("drag", &RigidBody::drag)
        .field("angularDrag", &RigidBody::angularDrag)
        .field("useGravity", &RigidBody::useGravity)
        .field("isKinematic", &RigidBody::isKinematic)
        .field("centerOfMass", &RigidBody::centerOfMass)
        .property("velocity", [](const RigidBody& b) { return b.velocity(); })
        .property("angularVelocity", [](const RigidBody& b) { return b.angularVelocity(); });
}

// Defined here because unique_ptr needs the complete BodyState, which the header only declares.
RigidBody::RigidBody() = default;
RigidBody::~RigidBody() { detail::unregisterBody(*this); }

void RigidBody::onEnable() { detail::registerBody(*this); }
void RigidBody::onDisable() { detail::unregisterBody(*this); }

// Pushes still waiting in deltaV are not part of the result.
Vec3 RigidBody::velocity() const {
    const detail::BodyState* s = live(m_state);
    return s ? fromBt(s->body->getLinearVelocity()) : kVec3Zero;
}

void RigidBody::setVelocity(const Vec3& metresPerSecond) {
    detail::BodyState* s = live(m_state);
    // The field itself is read, so setting isKinematic blocks changes at once, before the world
    // applies it.
    if (s == nullptr || isKinematic) return;
    // Replaces Bullet's velocity but leaves deltaV alone: pushes added earlier still count on top.
    s->body->setLinearVelocity(toBt(metresPerSecond));
}

Vec3 RigidBody::angularVelocity() const {
    const detail::BodyState* s = live(m_state);
    return s ? fromBt(s->body->getAngularVelocity()) : kVec3Zero;
}

void RigidBody::setAngularVelocity(const Vec3& radiansPerSecond) {
    detail::BodyState* s = live(m_state);
    if (s == nullptr || isKinematic) return;
    s->body->setAngularVelocity(toBt(radiansPerSecond));
}

void RigidBody::addForce(const Vec3& force, ForceMode mode) {
    detail::BodyState* s = live(m_state);
    if (s == nullptr || isKinematic) return;
    const float m = std::max(mass, kMinimumMass);
    // An impulse of 6 N·s on 2 kg adds 3 m/s, and so does a VelocityChange of 3, which impulseFor
    // first turns into 6 N·s.
    s->deltaV += toBt(impulseFor(force, mode, m) / m);
}

void RigidBody::addRelativeForce(const Vec3& force, ForceMode mode) {
    addForce(transform().rotation() * force, mode);
}

void RigidBody::addForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
    detail::BodyState* s = live(m_state);
    if (s == nullptr || isKinematic) return;
    const float m = std::max(mass, kMinimumMass);
    const btVector3 impulse = toBt(impulseFor(force, mode, m));
    // The lever arm starts at Bullet's centre of mass, not at the object's origin.
    const btVector3 arm = toBt(worldPoint) - s->body->getCenterOfMassPosition();
    s->deltaV += impulse / m;
    // An arm of (1, 0, 0) and an impulse of (0, 0, 2) give an angular impulse of (0, -2, 0); the
    // inverse inertia turns that into a change of spin.
    s->deltaW += s->body->getInvInertiaTensorWorld() * arm.cross(impulse);
}

void RigidBody::addTorque(const Vec3& torque, ForceMode mode) {
    detail::BodyState* s = live(m_state);
    if (s == nullptr || isKinematic) return;
    const float dt = Time::kFixedDeltaTime;
    const btVector3 t = toBt(torque);
    // Force and Impulse go through the inverse inertia, so bulky bodies turn less; the other two
    // modes set the change of spin directly.
    switch (mode) {
    case ForceMode::Force: s->deltaW += s->body->getInvInertiaTensorWorld() * t * dt; break;
    case ForceMode::Acceleration: s->deltaW += t * dt; break;
    case ForceMode::Impulse: s->deltaW += s->body->getInvInertiaTensorWorld() * t; break;
    case ForceMode::VelocityChange: s->deltaW += t; break;
    }
}

void RigidBody::addRelativeTorque(const Vec3& torque, ForceMode mode) {
    addTorque(transform().rotation() * torque, mode);
}

Vec3 RigidBody::position() const { return transform().position(); }
Quat RigidBody::rotation() const { return transform().rotation(); }

void RigidBody::movePosition(const Vec3& worldPosition) {
    // Only a request: a later call replaces it, and position() keeps returning the transform's
    // pose until the body has moved.
    if (detail::BodyState* s = live(m_state)) s->movePosition = worldPosition;
}

void RigidBody::moveRotation(const Quat& worldRotation) {
    if (detail::BodyState* s = live(m_state)) s->moveRotation = worldRotation;
}

Vec3 RigidBody::worldCenterOfMass() const {
    // Bullet's own centre, so a centerOfMass changed since the last step does not show yet.
    if (const detail::BodyState* s = live(m_state)) return fromBt(s->body->getCenterOfMassPosition());
    return transform().transformPoint(centerOfMass);
}

Vec3 RigidBody::getPointVelocity(const Vec3& worldPoint) const {
    const detail::BodyState* s = live(m_state);
    if (s == nullptr) return kVec3Zero;
    // Despite its name, Bullet's call takes a world-axis offset from the centre of mass and
    // returns v + ω × offset: a spin of (0, 2, 0) at offset (1, 0, 0) adds (0, 0, -2).
    return fromBt(s->body->getVelocityInLocalPoint(toBt(worldPoint) - s->body->getCenterOfMassPosition()));
}

Vec3 RigidBody::getRelativePointVelocity(const Vec3& localPoint) const {
    return getPointVelocity(transform().transformPoint(localPoint));
}

}  // namespace ds
