/*
 * Brings the car back to the track through two parts that share isOutOfBounds. startRespawn() sets
 * the flag and starts the routine; while the flag is set, onPhysicsStep() pulls the body towards
 * the target. The routine watches for ground below, then places the car and clears the flag.
 */
#include "track/RespawnSystem.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "track/RaceReport.h"

namespace game {

DS_DEFINE_COMPONENT(RespawnSystem, ds::Component)

void RespawnSystem::describe(ds::TypeBuilder<RespawnSystem>& t) {
    t.field("respawnPoint", &RespawnSystem::respawnPoint)
        .field("respawnDelay", &RespawnSystem::respawnDelay)
        .field("respawnForce", &RespawnSystem::respawnForce)
        .field("rb", &RespawnSystem::rb)
        .field("isOutOfBounds", &RespawnSystem::isOutOfBounds)
        .operation("RespawnClicked", &RespawnSystem::RespawnClicked);
}

void RespawnSystem::onStart() { rb = object().getComponentInParent<ds::RigidBody>(); }

void RespawnSystem::onTriggerEnter(ds::Collider& other) {
    if (other.compareTag("CenterPoint")) respawnPoint = other.object();
}

void RespawnSystem::onTriggerExit(ds::Collider& other) {
    // The tagged volume encloses the permitted area, so leaving it, not entering it, starts the
    // respawn.
    if (other.compareTag("OutOfBounds")) startRespawn();
}

void RespawnSystem::RespawnClicked() { startRespawn(); }

ds::SceneObject* RespawnSystem::respawnTarget() const {
    if (ds::SceneObject* point = respawnPoint.get()) return point;
    // Out of bounds before the first checkpoint: the start is the only place known to be on the track.
    const RaceReport* race = RaceReport::current.get(engine());
    return race != nullptr ? race->startPoint() : nullptr;
}

void RespawnSystem::startRespawn() {
    // Tested before the flag is set, so a car with nowhere to go is left as it is.
    if (respawnTarget() == nullptr) {
        // Said once until there is a place again: each of the car's colliders leaving the bounds,
        // and every press of the button, would say it again.
        if (!m_nowhereSaid) ds::Log::warning("RespawnSystem: no checkpoint and no spawn point to put the car back on");
        m_nowhereSaid = true;
        return;
    }
    m_nowhereSaid = false;
    isOutOfBounds = true;
    startRoutine(respawnSequence());
}

void RespawnSystem::onPhysicsStep() {
    if (!isOutOfBounds) return;
    ds::RigidBody* body = rb.get();
    const ds::SceneObject* target = respawnTarget();
    if (body == nullptr || target == nullptr) return;
    // Gravity would work against the pull; respawnSequence() turns it on again when it places the
    // car.
    body->useGravity = false;
    const ds::Vec3 towards = target->transform().position() - body->position();
    // Normalizing a zero vector would give NaN, so a body already at the target gets no push. Only
    // the direction is used, so the pull is equally strong at every distance.
    if (glm::length(towards) > 1e-6f) body->addForce(glm::normalize(towards) * respawnForce, ds::ForceMode::Acceleration);
}

ds::Routine RespawnSystem::respawnSequence() {
    while (true) {
        ds::RigidBody* body = rb.get();
        if (body == nullptr) co_return;
        // Tried once a frame, straight down from the body. A hit on the first try skips the wait
        // altogether.
        if (ds::Physics::raycast(engine(), body->position(), -ds::kUp)) break;
        co_await ds::NextFrame{};
    }
    ds::RigidBody* body = rb.get();
    // Looked up after the wait, so a checkpoint passed while being pulled is the one used.
    const ds::SceneObject* target = respawnTarget();
    if (body != nullptr && target != nullptr) {
        body->object().transform().setPosition(target->transform().position());
        body->object().transform().setRotation(target->transform().rotation());
        body->useGravity = true;
        // Without clearing both velocities the car would leave the checkpoint with the speed and
        // spin of its fall or pull.
        body->setVelocity(ds::kVec3Zero);
        body->setAngularVelocity(ds::kVec3Zero);
    }
    // Were the flag left set, the next physics step would switch gravity off again and resume the
    // pull.
    isOutOfBounds = false;
}

}  // namespace game
