/*
 * Shows one light variant of a car at a time, beginning with the car's saved choice.
 */
#include "garage/Lights_Holder.h"

#include "garage/ItemType.h"
#include "garage/VariantList.h"
#include "platform/prefs/PrefStore.h"

namespace game {

DS_DEFINE_COMPONENT(Lights_Holder, ds::Component)

void Lights_Holder::describe(ds::TypeBuilder<Lights_Holder>& t) {
    t.field("carID", &Lights_Holder::carID).field("Lights", &Lights_Holder::Lights)
        .operation("SetLight", &Lights_Holder::SetLight);
}

// Car 2 reads "2LightID". With nothing saved the result is 0, the first variant.
void Lights_Holder::onCreate() { SetLight(ds::prefs(engine()).getInt(itemSelectionKey(carID, ItemType::Light), 0), true); }

void Lights_Holder::SetLight(std::int32_t id, bool state) { VariantList::showOnly(Lights, id, state); }

}  // namespace game
