/*
 * Registers a car's finish state by field name and holds no logic; RaceCourse reads the finished
 * flag before stopping a car.
 */
#include "track/Checking_CAR.h"

namespace game {

DS_DEFINE_COMPONENT(Checking_CAR, ds::Component)

void Checking_CAR::describe(ds::TypeBuilder<Checking_CAR>& t) {
    t.field("position", &Checking_CAR::position)
        .field("hasCrossedFinishLine", &Checking_CAR::hasCrossedFinishLine)
        .field("raceCompletionTime", &Checking_CAR::raceCompletionTime)
        .field("finished", &Checking_CAR::finished);
}

}  // namespace game
