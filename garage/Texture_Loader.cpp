/*
 * Shows a car's saved body texture on creation, or none, depending on the saved finish.
 */
#include "garage/Texture_Loader.h"

#include "garage/ItemType.h"
#include "garage/VariantList.h"
#include "platform/prefs/PrefStore.h"

namespace game {

DS_DEFINE_COMPONENT(Texture_Loader, ds::Component)

void Texture_Loader::describe(ds::TypeBuilder<Texture_Loader>& t) {
    t.field("carID", &Texture_Loader::carID).field("texturesMesh", &Texture_Loader::texturesMesh)
        .operation("SetTexture", &Texture_Loader::SetTexture);
}

void Texture_Loader::onCreate() {
    const ds::PrefStore& store = ds::prefs(engine());
    // Only the value 1 shows the texture. For any other value, or none saved, SetTexture gets
    // false and leaves every variant hidden, whatever the saved index.
    SetTexture(store.getInt(itemSelectionKey(carID, ItemType::Texture), 0), store.getInt(kMeshIdKey, 0) == 1);
}

void Texture_Loader::SetTexture(std::int32_t id, bool state) { VariantList::showOnly(texturesMesh, id, state); }

}  // namespace game
