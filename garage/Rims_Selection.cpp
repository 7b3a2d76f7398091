/*
 * Handles picks on the rim panel: SelectRing records the index and hands the work to pickRing,
 * which changes the car's Rings_Holder and then either saves the choice or has the shop offer it.
 * carShop is looked up once, at start, and without it neither the lock refresh nor a pick goes
 * further. The holder is looked up again for each of these, so they use the car present at that
 * moment.
 */
#include "garage/Rims_Selection.h"

#include "garage/Car_Shop.h"
#include "garage/ItemPanel.h"
#include "garage/Rings_Holder.h"
#include "platform/core/Engine.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Image.h"

namespace game {

DS_DEFINE_COMPONENT(Rims_Selection, ds::Component)

void Rims_Selection::describe(ds::TypeBuilder<Rims_Selection>& t) {
    t.field("rings", &Rims_Selection::rings)
        .field("selectedImages", &Rims_Selection::selectedImages)
        .field("selectedID", &Rims_Selection::selectedID)
        .field("selectedSprite", &Rims_Selection::selectedSprite)
        .field("blackImageSprite", &Rims_Selection::blackImageSprite)
        .field("carShop", &Rims_Selection::carShop)
        .operation("SelectRing", &Rims_Selection::SelectRing)
        .operation("UpdateRimsLocks", &Rims_Selection::UpdateRimsLocks)
        .operation("ChangeSelectedImage", &Rims_Selection::ChangeSelectedImage);
}

bool Rims_Selection::pickRing(Rings_Holder& holder, Car_Shop& shop, std::int32_t id) {
    // An unowned style is shown but never written to the saved selection, so
    // Rings_Holder::onCreate still reads the earlier choice.
    const bool owned = ItemPanel::owns(ds::prefs(shop.engine()), holder.carID, ItemType::Ring, id);
    // SetRing leaves the other styles alone, so all six are hidden before one is shown: for id 3,
    // styles 0 to 5 go off, then 3 comes on.
    for (std::int32_t i = 0; i < Rings_Holder::kStyleCount; ++i) holder.SetRing(i, false);
    holder.SetRing(id, true);
    if (owned) {
        ds::prefs(shop.engine()).setInt(itemSelectionKey(holder.carID, ItemType::Ring), id);
        ItemPanel::hideBuyButton(shop);
    } else {
        ItemPanel::offer(shop, holder.carID, id, ItemType::Ring);
    }
    return true;
}

void Rims_Selection::onStart() {
    carShop = engine().findObjectOfType<Car_Shop>();
    if (const Car_Shop* shop = carShop.get()) ItemPanel::fillPrices(shop->ringPriceTexts, shop->ringPrice);
    UpdateRimsLocks();
}

void Rims_Selection::onFrame() { ChangeSelectedImage(); }

void Rims_Selection::UpdateRimsLocks() {
    rings = engine().findObjectOfType<Rings_Holder>();
    if (const Rings_Holder* holder = rings.get(); holder != nullptr && carShop) {
        ItemPanel::refreshLocks(*carShop, ItemType::Ring, holder->carID);
    }
}

void Rims_Selection::ChangeSelectedImage() {
    ItemPanel::mark(selectedImages, selectedID, selectedSprite, blackImageSprite);
}

void Rims_Selection::SelectRing(std::int32_t id) {
    // Set before the lookups, so the marker moves even when no car or shop is found.
    selectedID = id;
    rings = engine().findObjectOfType<Rings_Holder>();
    if (Rings_Holder* holder = rings.get(); holder != nullptr && carShop) pickRing(*holder, *carShop, id);
}

}  // namespace game
