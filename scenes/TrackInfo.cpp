/*
 * Works out the length of a winning run and, when the track starts, passes the stored racing line
 * to the autopilot of the car the game manager has spawned.
 */
#include "scenes/TrackInfo.h"

#include "platform/core/Engine.h"
#include "platform/vehicle/Autopilot.h"
#include "race/GameManager.h"

namespace scenes {

DS_DEFINE_COMPONENT(TrackInfo, ds::Component)

void TrackInfo::describe(ds::TypeBuilder<TrackInfo>& t) {
    t.field("trackName", &TrackInfo::trackName)
        .field("lapLength", &TrackInfo::lapLength)
        .field("spawnDistance", &TrackInfo::spawnDistance)
        .field("finishDistance", &TrackInfo::finishDistance)
        .field("finishPasses", &TrackInfo::finishPasses)
        .property("courseLength", [](const TrackInfo& info) { return info.courseLength(); });
}

float TrackInfo::courseLength() const {
    float toFinish = finishDistance - spawnDistance;
    // On a closed course the finish can lie behind the start, so the first pass comes after a
    // wrap. With a 1000 m lap, a start at 900 and a finish at 100, -800 becomes 200; two passes
    // then make 1200.
    if (racingLine.closed() && toFinish <= 0.0f) toFinish += lapLength;
    return toFinish + static_cast<float>(finishPasses - 1) * lapLength;
}

void TrackInfo::onStart() {
    const game::GameManager* manager = game::GameManager::instance.get(engine());
    ds::SceneObject* car = manager != nullptr ? manager->spawnedCar.get() : nullptr;
    if (car == nullptr) return;
    if (auto* autopilot = car->getComponent<ds::Autopilot>()) autopilot->setRacingLine(racingLine);
}

}  // namespace scenes
