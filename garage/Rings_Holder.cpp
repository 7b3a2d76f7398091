/*
 * Switches a car's rim objects on and off one style at a time, with style() turning an index into
 * its list. Keeping a single style visible is up to the caller, as onCreate does here.
 */
#include "garage/Rings_Holder.h"

#include "garage/ItemType.h"
#include "garage/VariantList.h"
#include "platform/prefs/PrefStore.h"

namespace game {

DS_DEFINE_COMPONENT(Rings_Holder, ds::Component)

void Rings_Holder::describe(ds::TypeBuilder<Rings_Holder>& t) {
    t.field("carID", &Rings_Holder::carID)
        .field("Ring_0", &Rings_Holder::Ring_0)
        .field("Ring_1", &Rings_Holder::Ring_1)
        .field("Ring_2", &Rings_Holder::Ring_2)
        .field("Ring_3", &Rings_Holder::Ring_3)
        .field("Ring_4", &Rings_Holder::Ring_4)
        .field("Ring_5", &Rings_Holder::Ring_5)
        .field("rimsColors", &Rings_Holder::rimsColors)
        .operation("SetRing", &Rings_Holder::SetRing);
}

const std::vector<ds::Ref<ds::SceneObject>>* Rings_Holder::style(std::int32_t id) const {
    // The null result for an unknown index is what lets SetRing ignore it.
    switch (id) {
        case 0: return &Ring_0;
        case 1: return &Ring_1;
        case 2: return &Ring_2;
        case 3: return &Ring_3;
        case 4: return &Ring_4;
        case 5: return &Ring_5;
        default: return nullptr;
    }
}

void Rings_Holder::onCreate() {
    // Hiding comes first because SetRing(id, true) hides nothing. With no saved choice, style 0 is
    // shown.
    for (std::int32_t i = 0; i < kStyleCount; ++i) SetRing(i, false);
    SetRing(ds::prefs(engine()).getInt(itemSelectionKey(carID, ItemType::Ring), 0), true);
}

void Rings_Holder::SetRing(std::int32_t id, bool state) {
    if (const auto* list = style(id)) VariantList::setAll(*list, state);
}

}  // namespace game
