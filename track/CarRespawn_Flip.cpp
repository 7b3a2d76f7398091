#include "track/CarRespawn_Flip.h"

#include <limits>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/widgets/QuatField.h"
#include "track/RaceCourse.h"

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
        if (!flipped) {
            flipped = true;
            startRoutine(DelayToSetRespawn());
        }
        if (ds::RigidBody* body = rb.get()) {
            body->setVelocity(ds::kVec3Zero);
            body->setAngularVelocity(ds::kVec3Zero);
        }
        transform().setRotation(rightedRotation());
        startRoutine(DelayToRespawn());
    } else {
        flipped = false;
    }
}

ds::Quat CarRespawn_Flip::rightedRotation() const {
    // The start's orientation is only right near the start: rolled over where the course runs
    // the other way, the car would be left facing back down it, or into a wall.
    const auto level = [](ds::Vec3 v) {
        v.y = 0.0f;
        return glm::length(v) > 0.1f ? glm::normalize(v) : ds::kVec3Zero;
    };
    ds::Vec3 heading = ds::kVec3Zero;
    if (const RaceCourse* race = engine().findObjectOfType<RaceCourse>(); race != nullptr && !race->course().empty()) {
        heading = level(race->course().nearest(transform().position()).direction);
    }
    // A roll keeps the nose's heading; nose down or up, the roof points the way the nose went.
    if (heading == ds::kVec3Zero) heading = level(transform().forward());
    if (heading == ds::kVec3Zero) heading = level(transform().up() * -transform().forward().y);
    if (heading == ds::kVec3Zero) return initialRotation;
    return ds::quatLookRotation(heading);
}

ds::Routine CarRespawn_Flip::DelayToSetRespawn() {
    co_await ds::WaitSeconds{5.0};
    respawnPosition = transform().position();
}

ds::Routine CarRespawn_Flip::DelayToRespawn() {
    co_await ds::WaitSeconds{5.0};
    const ds::RaycastHit hit = ds::Physics::raycast(engine(), transform().position(), -transform().up(), raycastDistance,
                                                    groundLayer);
    if (!hit) co_return;
    ds::Vec3 drop = hit.point;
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
