/*
 * Shows the saved paint body of a car at creation, and lets the paint panel switch bodies later
 * through SetColor.
 */
#include "garage/ColorLoader.h"

#include "garage/ItemType.h"
#include "garage/VariantList.h"
#include "platform/prefs/PrefStore.h"

namespace game {

DS_DEFINE_COMPONENT(ColorLoader, ds::Component)

void ColorLoader::describe(ds::TypeBuilder<ColorLoader>& t) {
    t.field("bodyMeshes", &ColorLoader::bodyMeshes)
        .field("CarID", &ColorLoader::CarID)  // not a saved key: the field's own name
        .operation("SetColor", &ColorLoader::SetColor);
}

void ColorLoader::onCreate() {
    const ds::PrefStore& store = ds::prefs(engine());
    // With neither key saved both reads give 0, so paint item 0 is shown.
    SetColor(store.getInt(itemSelectionKey(CarID, ItemType::Color), 0), store.getInt(kMeshIdKey, 0) == 0);
}

void ColorLoader::SetColor(std::int32_t id, bool state) { VariantList::showOnly(bodyMeshes, id, state); }

}  // namespace game
