/*
 * Watches the car's up axis each late frame. When it points below level, the car is stopped, given
 * back its starting rotation, and two 5 s routines are started. One notes where the car stands by
 * then, the other looks for ground beneath it and moves it there. Both write respawnPosition, so
 * it holds whichever wrote last.
 */
#include "track/CarRespawn_Flip.h"

#include <limits>

#include "platform/core/SceneObject.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/widgets/QuatField.h"

namespace game {

DS_DEFINE_COMPONENT(CarRespawn_Flip, ds::Component)

void CarRespawn_Flip::describe(ds::TypeBuilder<CarRespawn_Flip>& t) {
    t.field("groundLayer", &CarRespawn_Flip::groundLayer)
        .field("raycastDistance", &CarRespawn_Flip::raycastDistance)
        .field("rb", &CarRespawn_Flip::rb)
        .field("initialPosition", &CarRespawn_Flip::initialPosition)
        .field("initialRotation", &CarRespawn_Flip::initialRotation)
        .field("flipped", &CarRespawn_Flip::flipped)
        .field("respawnPosition", &CarRespawn_Flip::respawnPosition);
}

void CarRespawn_Flip::onStart() {
    rb = getComponent<ds::RigidBody>();
    initialPosition = transform().position();
    initialRotation = transform().rotation();
    respawnPosition = initialPosition;
}

void CarRespawn_Flip::onLateFrame() {
    // Below level, not within rounding of it: a car on its side (a roll of exactly 90 degrees)
    // computes an up axis a few 1e-8 either side of 0 and is not upside down.
    constexpr float kLevel = 1e-5f;
    if (transform().up().y < -kLevel) {
        // The flag limits the first routine to one start per spell upside down; the first frame at
        // or above level clears it for the next flip.
        if (!flipped) {
            flipped = true;
            startRoutine(DelayToSetRespawn());
        }
        // Motion and spin are cleared along with the turn, or the body would go on tumbling out of
        // its new rotation.
        if (ds::RigidBody* body = rb.get()) {
            body->setVelocity(ds::kVec3Zero);
            body->setAngularVelocity(ds::kVec3Zero);
        }
        transform().setRotation(initialRotation);
        startRoutine(DelayToRespawn());
    } else {
        flipped = false;
    }
}

ds::Routine CarRespawn_Flip::DelayToSetRespawn() {
    co_await ds::WaitSeconds{5.0};
    respawnPosition = transform().position();
}

ds::Routine CarRespawn_Flip::DelayToRespawn() {
    co_await ds::WaitSeconds{5.0};
    // The ray follows the car's own down axis at that moment, so its tilt decides where ground is
    // sought. Without a hit the car stays where it is.
    const ds::RaycastHit hit = ds::Physics::raycast(engine(), transform().position(), -transform().up(), raycastDistance,
                                                    groundLayer);
    if (!hit) co_return;
    ds::Vec3 drop = hit.point;
    // Infinity lets the first collider found win; with none within 1 m, drop stays the ray's hit
    // point.
    float nearest = std::numeric_limits<float>::infinity();
    for (const ds::Ref<ds::Collider>& collider : ds::Physics::overlapSphere(engine(), hit.point, 1.0f, groundLayer)) {
        const ds::Collider* ground = collider.get();
        if (ground == nullptr) continue;
        const ds::Vec3 point = ds::Physics::closestPoint(*ground, hit.point);
        const float distance = glm::distance(point, hit.point);
        if (distance < nearest) {
            nearest = distance;
            drop = point;
        }
    }
    respawnPosition = drop;
    transform().setPosition(drop);
}

}  // namespace game
