/*
 * Switches one dust effect on or off each frame, chosen by the scene's name. It shows only when
 * the saved map index belongs to that effect and the speed is above 60. The race manager and the
 * scene name are looked up once at start, while map and speed are read anew each frame.
 */
#include "track/CarTyreDust.h"

#include "platform/core/Engine.h"
#include "platform/prefs/PrefStore.h"
#include "save/SavedKeys.h"
#include "track/RaceReport.h"
#include "track/Speedometer.h"

namespace game {

DS_DEFINE_COMPONENT(CarTyreDust, ds::Component)

void CarTyreDust::describe(ds::TypeBuilder<CarTyreDust>& t) {
    t.field("forestTyreDustEffect", &CarTyreDust::forestTyreDustEffect)
        .field("desertTyreDustEffect", &CarTyreDust::desertTyreDustEffect)
        .field("snowTyreDustEffect", &CarTyreDust::snowTyreDustEffect)
        .field("gameManager", &CarTyreDust::gameManager)
        .field("sceneName", &CarTyreDust::sceneName);
}

void CarTyreDust::onStart() {
    gameManager = engine().findObjectOfType<RaceReport>();
    sceneName = engine().activeScene().name();
}

void CarTyreDust::onFrame() {
    const RaceReport* manager = gameManager.get();
    const Speedometer* gauge = manager != nullptr ? manager->raceSpeedometer() : nullptr;
    // Without a manager or gauge the car counts as standing, which turns the dust off.
    const float speed = gauge != nullptr ? gauge->speed : 0.0f;
    const int map = ds::prefs(engine()).getInt(SavedKeys::kSelectedMap, 0);
    const auto dust = [&](const ds::Ref<ds::SceneObject>& effect, int effectMap) {
        if (ds::SceneObject* o = effect.get()) o->setActive(map == effectMap && speed > 60.0f);
    };
    // Names must match exactly; in other scenes no effect is touched.
    if (sceneName == "Forest_Map 1") {
        dust(forestTyreDustEffect, 0);
    } else if (sceneName == "Desert 1_1") {
        dust(desertTyreDustEffect, 1);
    } else if (sceneName == "SnowLevel") {
        dust(snowTyreDustEffect, 2);
    }
}

}  // namespace game
