/*
 * Fetches the player's car anew each late frame and moves this object over it, so a replaced car
 * is followed at once. Without a race or a car it stays put.
 */
#include "track/MiniMapTarget.h"

#include "platform/core/SceneObject.h"
#include "track/RaceReport.h"

namespace game {

DS_DEFINE_COMPONENT(MiniMapTarget, ds::Component)

void MiniMapTarget::describe(ds::TypeBuilder<MiniMapTarget>& t) {
    t.field("playerTarget", &MiniMapTarget::playerTarget);
}

void MiniMapTarget::onLateFrame() {
    const RaceReport* race = RaceReport::current.get(engine());
    playerTarget = race != nullptr ? race->playerCar() : ds::Ref<ds::SceneObject>();
    const ds::SceneObject* car = playerTarget.get();
    if (car == nullptr) return;
    const ds::Vec3 carPosition = car->transform().position();
    transform().setPosition({carPosition.x, transform().position().y, carPosition.z});
    // Only the car's yaw is used, so slopes and rolls do not tilt the view: a heading of 45 gives
    // (90, 45, 0).
    transform().setEulerAngles({90.0f, car->transform().eulerAngles().y, 0.0f});
}

}  // namespace game
