/*
 * Turns off the engine's own gravity on the body at start, then pushes the body along world up
 * with its own force on every physics step.
 */
#include "ai/GravityCustom.h"

#include "platform/core/SceneObject.h"
#include "platform/physics/RigidBody.h"

namespace Torvane {

DS_DEFINE_COMPONENT(GravityCustom, ds::Component)

void GravityCustom::describe(ds::TypeBuilder<GravityCustom>& t) {
    t.field("rb", &GravityCustom::rb).field("gravity", &GravityCustom::gravity);
}

void GravityCustom::onStart() {
    if (!rb) rb = getComponent<ds::RigidBody>();
    if (ds::RigidBody* body = rb.get()) body->useGravity = false;
}

void GravityCustom::onPhysicsStep() {
    ds::RigidBody* body = rb.get();
    if (body == nullptr) return;
    // Scaling by mass gives bodies of any mass the same acceleration: with gravity -30, a mass of
    // 2 gets -60 along up.
    body->addForce(ds::kUp * (gravity * body->mass));
}

}  // namespace Torvane
