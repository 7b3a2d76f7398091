/*
 * Handles picks on the body-texture panel, where a texture and a paint colour are alternative
 * finishes of the same car. SelectTexture switches the paint off, previews the texture, then saves
 * or offers it and updates the shared finish setting under kMeshIdKey. ButtonIfNotBuy reads that
 * setting and the saved indices to put the car back. Both look the car's loaders up again first,
 * while the shop is found once, at start.
 */
#include "garage/Texture_Selection.h"

#include "garage/Car_Shop.h"
#include "garage/ColorLoader.h"
#include "garage/Customization_UI_Control.h"
#include "garage/ItemPanel.h"
#include "garage/Texture_Loader.h"
#include "platform/core/Engine.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Image.h"

namespace game {

DS_DEFINE_COMPONENT(Texture_Selection, ds::Component)

void Texture_Selection::describe(ds::TypeBuilder<Texture_Selection>& t) {
    t.field("UI_Control", &Texture_Selection::UI_Control)
        .field("textureLoader", &Texture_Selection::textureLoader)
        .field("colorLoader", &Texture_Selection::colorLoader)
        .field("selectedImages", &Texture_Selection::selectedImages)
        .field("selectedID", &Texture_Selection::selectedID)
        .field("selectedSprite", &Texture_Selection::selectedSprite)
        .field("blackImageSprite", &Texture_Selection::blackImageSprite)
        .field("carShop", &Texture_Selection::carShop)
        .operation("SelectTexture", &Texture_Selection::SelectTexture)
        .operation("ButtonIfNotBuy", &Texture_Selection::ButtonIfNotBuy)
        .operation("ChangeSelectedImage", &Texture_Selection::ChangeSelectedImage)
        .operation("UpdateTextureLocks", &Texture_Selection::UpdateTextureLocks);
}

// Either reference may end up empty, so callers check each one before use.
void Texture_Selection::findHolders() {
    textureLoader = engine().findObjectOfType<Texture_Loader>();
    colorLoader = engine().findObjectOfType<ColorLoader>();
}

void Texture_Selection::onStart() {
    UI_Control = getComponent<Customization_UI_Control>();
    // Has to precede UpdateTextureLocks, which needs carShop to refresh anything.
    carShop = engine().findObjectOfType<Car_Shop>();
    if (const Car_Shop* shop = carShop.get()) ItemPanel::fillPrices(shop->texturePriceTexts, shop->texturePrice);
    UpdateTextureLocks();
}

void Texture_Selection::onFrame() { ChangeSelectedImage(); }

void Texture_Selection::UpdateTextureLocks() {
    findHolders();
    if (const Texture_Loader* loader = textureLoader.get(); loader != nullptr && carShop) {
        ItemPanel::refreshLocks(*carShop, ItemType::Texture, loader->carID);
    }
}

void Texture_Selection::ChangeSelectedImage() {
    ItemPanel::mark(selectedImages, selectedID, selectedSprite, blackImageSprite);
}

void Texture_Selection::SelectTexture(std::int32_t id) {
    selectedID = id;
    findHolders();
    Texture_Loader* textures = textureLoader.get();
    ColorLoader* paint = colorLoader.get();
    Car_Shop* shop = carShop.get();
    // Paint is left out of this check: a car without a ColorLoader can still have its texture
    // changed.
    if (textures == nullptr || shop == nullptr) return;
    const bool owned = ItemPanel::owns(ds::prefs(engine()), textures->carID, ItemType::Texture, id);
    // The paint goes off before the texture comes on, so the two finishes are not left on
    // together.
    if (paint != nullptr) paint->SetColor(0, false);
    textures->SetTexture(id, true);
    ds::PrefStore& store = ds::prefs(engine());
    if (owned) {
        store.setInt(itemSelectionKey(textures->carID, ItemType::Texture), id);
        ItemPanel::hideBuyButton(*shop);
        // Saving the index alone is not enough: Texture_Loader::onCreate shows the texture only
        // when this setting is 1.
        if (store.getInt(kMeshIdKey, 0) == 0) store.setInt(kMeshIdKey, 1);
    } else {
        // The saved texture index stays as it was; only the preview and the finish setting change.
        ItemPanel::offer(*shop, textures->carID, id, ItemType::Texture);
        // Previewing an unowned texture turns the saved finish back to paint.
        if (store.getInt(kMeshIdKey, 0) == 1) store.setInt(kMeshIdKey, 0);
    }
}

void Texture_Selection::ButtonIfNotBuy() {
    findHolders();
    Texture_Loader* textures = textureLoader.get();
    ColorLoader* paint = colorLoader.get();
    const ds::PrefStore& store = ds::prefs(engine());
    // After an unowned preview the setting is 0, so this takes the paint branch and the previewed
    // texture is hidden.
    if (store.getInt(kMeshIdKey, 0) != 0) {
        if (textures != nullptr) textures->SetTexture(store.getInt(itemSelectionKey(textures->carID, ItemType::Texture), 0), true);
        if (paint != nullptr) paint->SetColor(0, false);
    } else {
        // Each loader supplies its own car index for its key, and either may be missing without
        // stopping the other.
        if (paint != nullptr) paint->SetColor(store.getInt(itemSelectionKey(paint->CarID, ItemType::Color), 0), true);
        // With false, SetTexture hides every variant, so the index 0 selects nothing.
        if (textures != nullptr) textures->SetTexture(0, false);
    }
}

}  // namespace game
