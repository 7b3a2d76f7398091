/*
 * Latches isCollided when a collider tagged CAR_TRIGGER enters; other tags are ignored and nothing
 * here clears it again.
 */
#include "track/Destroy_Checking.h"

#include "platform/physics/Collider.h"

namespace game {

DS_DEFINE_COMPONENT(Destroy_Checking, ds::Component)

void Destroy_Checking::describe(ds::TypeBuilder<Destroy_Checking>& t) {
    t.field("isCollided", &Destroy_Checking::isCollided);
}

void Destroy_Checking::onTriggerEnter(ds::Collider& other) {
    if (other.compareTag("CAR_TRIGGER")) isCollided = true;
}

}  // namespace game
