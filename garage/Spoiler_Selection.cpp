/*
 * Handles picks on the spoiler panel: SelectSpoiler previews the variant through the car's
 * Spoilers_Holder, then saves it if owned or has the shop offer it. The shop is looked up once, at
 * start, while the holder is looked up again for each pick and lock refresh. The markers are
 * redrawn from selectedID in onFrame, so a pick only has to change that number.
 */
#include "garage/Spoiler_Selection.h"

#include "garage/Car_Shop.h"
#include "garage/ItemPanel.h"
#include "garage/Spoilers_Holder.h"
#include "platform/core/Engine.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Image.h"

namespace game {

DS_DEFINE_COMPONENT(Spoiler_Selection, ds::Component)

void Spoiler_Selection::describe(ds::TypeBuilder<Spoiler_Selection>& t) {
    t.field("spoilers", &Spoiler_Selection::spoilers)
        .field("selectedImages", &Spoiler_Selection::selectedImages)
        .field("selectedID", &Spoiler_Selection::selectedID)
        .field("selectedSprite", &Spoiler_Selection::selectedSprite)
        .field("blackImageSprite", &Spoiler_Selection::blackImageSprite)
        .field("carShop", &Spoiler_Selection::carShop)
        .operation("SelectSpoiler", &Spoiler_Selection::SelectSpoiler)
        .operation("UpdateSpoilerLocks", &Spoiler_Selection::UpdateSpoilerLocks)
        .operation("ChangeSelectedImage", &Spoiler_Selection::ChangeSelectedImage);
}

void Spoiler_Selection::onStart() {
    carShop = engine().findObjectOfType<Car_Shop>();
    if (const Car_Shop* shop = carShop.get()) ItemPanel::fillPrices(shop->spoilerPriceTexts, shop->spoilerPrice);
    // Runs after the shop lookup, because the lock refresh is skipped while carShop is empty.
    UpdateSpoilerLocks();
}

void Spoiler_Selection::onFrame() { ChangeSelectedImage(); }

void Spoiler_Selection::UpdateSpoilerLocks() {
    spoilers = engine().findObjectOfType<Spoilers_Holder>();
    if (const Spoilers_Holder* holder = spoilers.get(); holder != nullptr && carShop) {
        ItemPanel::refreshLocks(*carShop, ItemType::Spoiler, holder->carID);
    }
}

void Spoiler_Selection::ChangeSelectedImage() {
    ItemPanel::mark(selectedImages, selectedID, selectedSprite, blackImageSprite);
}

void Spoiler_Selection::SelectSpoiler(std::int32_t id) {
    // Stored ahead of the null checks, so the marker follows the pick even if no car or shop is
    // there to change.
    selectedID = id;
    spoilers = engine().findObjectOfType<Spoilers_Holder>();
    Spoilers_Holder* holder = spoilers.get();
    Car_Shop* shop = carShop.get();
    if (holder == nullptr || shop == nullptr) return;
    const bool owned = ItemPanel::owns(ds::prefs(engine()), holder->carID, ItemType::Spoiler, id);
    // Shown whether owned or not, as a preview. No hiding loop is needed, since SetSpoiler hides
    // the other variants itself.
    holder->SetSpoiler(id, true);
    if (owned) {
        // Only an owned spoiler is saved under this car's key, which Spoilers_Holder::onCreate
        // reads when the car is next created.
        ds::prefs(engine()).setInt(itemSelectionKey(holder->carID, ItemType::Spoiler), id);
        ItemPanel::hideBuyButton(*shop);
    } else {
        ItemPanel::offer(*shop, holder->carID, id, ItemType::Spoiler);
    }
}

}  // namespace game
