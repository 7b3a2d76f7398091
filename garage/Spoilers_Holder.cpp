/*
 * Shows one spoiler variant of a car at a time, starting with the saved one.
 */
#include "garage/Spoilers_Holder.h"

#include "garage/ItemType.h"
#include "garage/VariantList.h"
#include "platform/prefs/PrefStore.h"

namespace game {

DS_DEFINE_COMPONENT(Spoilers_Holder, ds::Component)

void Spoilers_Holder::describe(ds::TypeBuilder<Spoilers_Holder>& t) {
    t.field("carID", &Spoilers_Holder::carID).field("Spoilers", &Spoilers_Holder::Spoilers)
        .operation("SetSpoiler", &Spoilers_Holder::SetSpoiler);
}

// The key includes carID, so each car index has its own saved spoiler; variant 0 is used when none
// is saved.
void Spoilers_Holder::onCreate() { SetSpoiler(ds::prefs(engine()).getInt(itemSelectionKey(carID, ItemType::Spoiler), 0), true); }

void Spoilers_Holder::SetSpoiler(std::int32_t id, bool state) { VariantList::showOnly(Spoilers, id, state); }

}  // namespace game
