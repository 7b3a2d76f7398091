/*
 * Handles picks on a rim panel that keeps no selected index and does no work per frame. A pick
 * goes to Rims_Selection::pickRing, so preview, saving and offers follow the same steps on both
 * panels.
 */
#include "garage/Ring_Selection.h"

#include "garage/Car_Shop.h"
#include "garage/ItemPanel.h"
#include "garage/Rims_Selection.h"
#include "garage/Rings_Holder.h"
#include "platform/core/Engine.h"

namespace game {

DS_DEFINE_COMPONENT(Ring_Selection, ds::Component)

void Ring_Selection::describe(ds::TypeBuilder<Ring_Selection>& t) {
    t.field("rings", &Ring_Selection::rings)
        .field("carShop", &Ring_Selection::carShop)
        .operation("SelectRing", &Ring_Selection::SelectRing)
        .operation("UpdateLocks", &Ring_Selection::UpdateLocks);
}

void Ring_Selection::onStart() {
    // Must come before UpdateLocks, which does nothing while carShop is empty.
    carShop = engine().findObjectOfType<Car_Shop>();
    if (const Car_Shop* shop = carShop.get()) ItemPanel::fillPrices(shop->ringPriceTexts, shop->ringPrice);
    UpdateLocks();
}

void Ring_Selection::UpdateLocks() {
    rings = engine().findObjectOfType<Rings_Holder>();
    if (const Rings_Holder* holder = rings.get(); holder != nullptr && carShop) {
        ItemPanel::refreshLocks(*carShop, ItemType::Ring, holder->carID);
    }
}

void Ring_Selection::SelectRing(std::int32_t id) {
    // Looked up again on each pick, so the style goes to the car present now, not the one found at
    // the last lock refresh.
    rings = engine().findObjectOfType<Rings_Holder>();
    if (Rings_Holder* holder = rings.get(); holder != nullptr && carShop) Rims_Selection::pickRing(*holder, *carShop, id);
}

}  // namespace game
