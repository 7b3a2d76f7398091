/*
 * Runs the paint panel of the garage: it previews a paint on the present car, saves it when owned,
 * and otherwise hands it to the shop as the pending item. Each action first finds the car's
 * ColorLoader, whose CarID picks the store keys and swatch colours. SelectColor starts a preview,
 * and ButtonIfNotBuy takes it back by reloading the saved paint. Ownership and selection live in
 * the preference store, so a purchase made by Car_Shop shows up here on the next read.
 */
#include "garage/Color_Selection.h"

#include "garage/Car_Shop.h"
#include "garage/ColorLoader.h"
#include "garage/ItemPanel.h"
#include "garage/UpdateButtonColors.h"
#include "platform/core/Engine.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Image.h"

namespace game {

DS_DEFINE_COMPONENT(Color_Selection, ds::Component)

void Color_Selection::describe(ds::TypeBuilder<Color_Selection>& t) {
    t.field("color", &Color_Selection::color)
        .field("carShop", &Color_Selection::carShop)
        .field("updateColorButtons", &Color_Selection::updateColorButtons)
        .field("colorImages", &Color_Selection::colorImages)
        .field("selectedImages", &Color_Selection::selectedImages)
        .field("selectedID", &Color_Selection::selectedID)
        .field("selectedSprite", &Color_Selection::selectedSprite)
        .field("blackImageSprite", &Color_Selection::blackImageSprite)
        .operation("SelectColor", &Color_Selection::SelectColor)
        .operation("ButtonIfNotBuy", &Color_Selection::ButtonIfNotBuy)
        .operation("ChangeSelectedImage", &Color_Selection::ChangeSelectedImage)
        .operation("UpdatePaintLocks", &Color_Selection::UpdatePaintLocks)
        .operation("UpdatePaintTextureLocks", &Color_Selection::UpdatePaintTextureLocks);
}

// Searches the scene on every call instead of trusting the cached reference, so the result follows
// the car present now. Callers must handle null.
ColorLoader* Color_Selection::holder() {
    color = engine().findObjectOfType<ColorLoader>();
    return color.get();
}

void Color_Selection::onStart() {
    // Both references have to be found before UpdatePaintLocks, which reads them and returns early
    // without a shop.
    carShop = engine().findObjectOfType<Car_Shop>();
    updateColorButtons = engine().findObjectOfType<UpdateButtonColors>();
    if (const Car_Shop* shop = carShop.get()) ItemPanel::fillPrices(shop->colorPriceTexts, shop->colorPrice);
    UpdatePaintLocks();
}

void Color_Selection::UpdatePaintLocks() {
    const ColorLoader* loader = holder();
    const Car_Shop* shop = carShop.get();
    if (loader == nullptr || shop == nullptr) return;
    ItemPanel::refreshLocks(*shop, ItemType::Color, loader->CarID);
    const UpdateButtonColors* swatches = updateColorButtons.get();
    // A car with no swatch record still has its locks refreshed above; only the button colours
    // stay as they were. The sign test comes first because the index is cast to unsigned.
    if (swatches == nullptr || loader->CarID < 0 ||
        static_cast<std::size_t>(loader->CarID) >= swatches->ColorsOfCars.size()) {
        return;
    }
    const auto& colors = swatches->ColorsOfCars[static_cast<std::size_t>(loader->CarID)].carColors;
    // Stops at the shortest list: 10 prices, 8 images and 6 colours tint 6 buttons.
    for (std::size_t i = 0; i < shop->colorPrice.size() && i < colorImages.size() && i < colors.size(); ++i) {
        if (ds::Image* image = colorImages[i].get()) image->color = colors[i];
    }
}

// Refreshes the locks alone and leaves the swatch colours untouched.
void Color_Selection::UpdatePaintTextureLocks() {
    const ColorLoader* loader = holder();
    if (loader != nullptr && carShop) ItemPanel::refreshLocks(*carShop, ItemType::Color, loader->CarID);
}

void Color_Selection::ChangeSelectedImage() {
    const ColorLoader* loader = holder();
    if (loader == nullptr) return;
    // Read from the store, so the mark returns to the saved paint even while another one is being
    // previewed.
    selectedID = ds::prefs(engine()).getInt(itemSelectionKey(loader->CarID, ItemType::Color), 0);
    ItemPanel::mark(selectedImages, selectedID, selectedSprite, blackImageSprite);
}

void Color_Selection::SelectColor(std::int32_t id) {
    // Placed before the null checks, so the highlight follows the click even when no car or shop
    // is found.
    ItemPanel::mark(selectedImages, id, selectedSprite, blackImageSprite);
    ColorLoader* loader = holder();
    Car_Shop* shop = carShop.get();
    if (loader == nullptr || shop == nullptr) return;
    const bool owned = ItemPanel::owns(ds::prefs(engine()), loader->CarID, ItemType::Color, id);
    // The body changes whether or not the paint is owned; ownership only decides what is saved
    // below.
    loader->SetColor(id, true);
    if (owned) {
        ds::PrefStore& store = ds::prefs(engine());
        store.setInt(itemSelectionKey(loader->CarID, ItemType::Color), id);
        // Mesh_ID 0 makes ColorLoader::onCreate show the paint the next time the car is created;
        // without it a texture chosen earlier would keep the paint hidden.
        store.setInt(kMeshIdKey, 0);
        ItemPanel::hideBuyButton(*shop);
    } else {
        // Nothing is saved on this path. The selection key changes only if Car_Shop::BuyItem goes
        // through.
        ItemPanel::offer(*shop, loader->CarID, id, ItemType::Color);
    }
}

// Undoes an unbought preview: the store still holds the last owned choice, because SelectColor
// does not write unowned ones.
void Color_Selection::ButtonIfNotBuy() {
    ColorLoader* loader = holder();
    if (loader == nullptr) return;
    const std::int32_t saved = ds::prefs(engine()).getInt(itemSelectionKey(loader->CarID, ItemType::Color), 0);
    loader->SetColor(saved, true);
    selectedID = saved;
    ItemPanel::markOne(selectedImages, selectedID, selectedSprite);
}

}  // namespace game
