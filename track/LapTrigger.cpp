/*
 * Hands each entry of a CAR_TRIGGER collider to the current race manager as one passed lap. No lap
 * state is kept here, and an entry made while no race is current is lost.
 */
#include "track/LapTrigger.h"

#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Text.h"
#include "track/RaceReport.h"

namespace game {

DS_DEFINE_COMPONENT(LapTrigger, ds::Component)

void LapTrigger::describe(ds::TypeBuilder<LapTrigger>& t) { t.field("lapShowText", &LapTrigger::lapShowText); }

void LapTrigger::onTriggerEnter(ds::Collider& other) {
    if (!other.compareTag("CAR_TRIGGER")) return;
    if (RaceReport* race = RaceReport::current.get(engine())) race->lapPassed();
}

ds::Routine LapTrigger::DelayToDisable() {
    co_await ds::WaitSeconds{2.0};
    if (ds::Text* label = lapShowText.get()) label->object().setActive(false);
}

}  // namespace game
