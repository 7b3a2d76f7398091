/*
 * Activates or deactivates the object held in boosters and registers both switches by name next to
 * the field; while the reference is empty, neither switch does anything.
 */
#include "track/Booster_Script.h"

#include "platform/core/SceneObject.h"

namespace game {

DS_DEFINE_COMPONENT(Booster_Script, ds::Component)

void Booster_Script::describe(ds::TypeBuilder<Booster_Script>& t) {
    t.field("boosters", &Booster_Script::boosters)
        .operation("EnableBoosters", &Booster_Script::EnableBoosters)
        .operation("DisableBoosters", &Booster_Script::DisableBoosters);
}

void Booster_Script::EnableBoosters() {
    if (ds::SceneObject* effect = boosters.get()) effect->setActive(true);
}

void Booster_Script::DisableBoosters() {
    if (ds::SceneObject* effect = boosters.get()) effect->setActive(false);
}

}  // namespace game
