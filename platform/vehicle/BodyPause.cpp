/*
 * Holds a rigid body still by making it kinematic and lets it go again, with both of its speeds
 * zeroed on either change.
 */
#include "platform/vehicle/BodyPause.h"

#include "platform/core/SceneObject.h"
#include "platform/physics/RigidBody.h"

namespace ds {

DS_DEFINE_COMPONENT(BodyPause, Component)

void BodyPause::describe(TypeBuilder<BodyPause>& t) {
    t.field("body", &BodyPause::body)
        .property("paused", [](const BodyPause& p) { return p.isPaused(); })
        .operation("setPaused", &BodyPause::setPaused)
        .operation("Pause", &BodyPause::Pause)
        .operation("Release", &BodyPause::Release);
}

void BodyPause::onCreate() {
    if (!body) body = getComponent<RigidBody>();
}

void BodyPause::setPaused(bool paused) {
    // Stored before the null check, so isPaused follows the last request even when there is no
    // body to hold.
    m_paused = paused;
    RigidBody* rigid = body.get();
    if (rigid == nullptr) return;
    rigid->setVelocity(Vec3(0.0f));
    rigid->setAngularVelocity(Vec3(0.0f));
    rigid->isKinematic = paused;
}

}  // namespace ds
