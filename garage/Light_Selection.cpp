/*
 * Runs the light-colour panel, linking the car on show, the shop and the saved choices. At start
 * it finds the shop and the swatch colours, then fills prices and locks; after that, a pick goes
 * through SelectLight(), which previews the light and then either saves it or offers it for sale.
 * The markers are not touched by a pick directly, because onFrame() redraws them from selectedID.
 */
#include "garage/Light_Selection.h"

#include "garage/Car_Shop.h"
#include "garage/ItemPanel.h"
#include "garage/Lights_Holder.h"
#include "garage/UpdateLightButtonColors.h"
#include "platform/core/Engine.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Image.h"

namespace game {

DS_DEFINE_COMPONENT(Light_Selection, ds::Component)

void Light_Selection::describe(ds::TypeBuilder<Light_Selection>& t) {
    t.field("lightHolder", &Light_Selection::lightHolder)
        .field("updateLightColorButtons", &Light_Selection::updateLightColorButtons)
        .field("lightImages", &Light_Selection::lightImages)
        .field("selectedImages", &Light_Selection::selectedImages)
        .field("selectedID", &Light_Selection::selectedID)
        .field("selectedSprite", &Light_Selection::selectedSprite)
        .field("blackImageSprite", &Light_Selection::blackImageSprite)
        .field("carShop", &Light_Selection::carShop)
        .operation("SelectLight", &Light_Selection::SelectLight)
        .operation("UpdateLightsLocks", &Light_Selection::UpdateLightsLocks)
        .operation("ChangeSelectedImage", &Light_Selection::ChangeSelectedImage);
}

void Light_Selection::onStart() {
    // Found first, because the prices and UpdateLightsLocks() below both read carShop.
    carShop = engine().findObjectOfType<Car_Shop>();
    updateLightColorButtons = engine().findObjectOfType<UpdateLightButtonColors>();
    if (const Car_Shop* shop = carShop.get()) ItemPanel::fillPrices(shop->lightsPriceTexts, shop->LightsPrice);
    UpdateLightsLocks();
}

void Light_Selection::onFrame() { ChangeSelectedImage(); }

void Light_Selection::UpdateLightsLocks() {
    // Looked up on each call instead of once at start, so the panel follows the car that is
    // present now.
    lightHolder = engine().findObjectOfType<Lights_Holder>();
    const Lights_Holder* holder = lightHolder.get();
    const Car_Shop* shop = carShop.get();
    if (holder == nullptr || shop == nullptr) return;
    // Done before the swatches, so the locks are still brought up to date when no colour list
    // exists for this car.
    ItemPanel::refreshLocks(*shop, ItemType::Light, holder->carID);
    const UpdateLightButtonColors* swatches = updateLightColorButtons.get();
    if (swatches == nullptr || holder->carID < 0 ||
        static_cast<std::size_t>(holder->carID) >= swatches->lightofCarColor.size()) {
        return;
    }
    const auto& colors = swatches->lightofCarColor[static_cast<std::size_t>(holder->carID)].carLightColors;
    // Bounded by all three lists, since prices, pictures and the car's colours may differ in
    // length.
    for (std::size_t i = 0; i < shop->LightsPrice.size() && i < lightImages.size() && i < colors.size(); ++i) {
        if (ds::Image* image = lightImages[i].get()) image->color = colors[i];
    }
}

void Light_Selection::ChangeSelectedImage() {
    ItemPanel::mark(selectedImages, selectedID, selectedSprite, blackImageSprite);
}

void Light_Selection::SelectLight(std::int32_t id) {
    // Set before the early return, so the marker moves even when no car or shop is found.
    selectedID = id;
    lightHolder = engine().findObjectOfType<Lights_Holder>();
    Lights_Holder* holder = lightHolder.get();
    Car_Shop* shop = carShop.get();
    if (holder == nullptr || shop == nullptr) return;
    const bool owned = ItemPanel::owns(ds::prefs(engine()), holder->carID, ItemType::Light, id);
    // Runs whether or not the light is owned; for an unowned one this is only a preview, as the
    // saved choice is left unchanged.
    holder->SetLight(id, true);
    if (owned) {
        // Only an owned light is saved. If car 1 owns light 2, "1Light2" holds 3 and "1LightID"
        // becomes 2, the key Lights_Holder reads when the car is created.
        ds::prefs(engine()).setInt(itemSelectionKey(holder->carID, ItemType::Light), id);
        // Clears an offer still showing from an unowned light picked before.
        ItemPanel::hideBuyButton(*shop);
    } else {
        ItemPanel::offer(*shop, holder->carID, id, ItemType::Light);
    }
}

}  // namespace game
