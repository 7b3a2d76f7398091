/*
 * Reports a pick-up to the current race when a collider tagged "CAR_TRIGGER" enters; without a
 * race, nothing happens.
 */
#include "track/SpeedBooster.h"

#include "platform/physics/Collider.h"
#include "track/RaceReport.h"

namespace game {

DS_DEFINE_COMPONENT(SpeedBooster, ds::Component)

void SpeedBooster::onTriggerEnter(ds::Collider& other) {
    if (!other.compareTag("CAR_TRIGGER")) return;
    if (RaceReport* race = RaceReport::current.get(engine())) race->boosterPicked();
}

}  // namespace game
