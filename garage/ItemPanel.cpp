/*
 * Holds the steps the item panels share: marking the chosen item, printing prices, showing locks
 * and passing an item to the shop. The functions keep no state of their own; they work on the
 * lists, store and shop they are given. An item is known by its index throughout, so entry i of a
 * price list, a lock list and a marker list all mean item i.
 */
#include "garage/ItemPanel.h"

#include "garage/Car_Shop.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace game {

void ItemPanel::mark(const std::vector<ds::Ref<ds::Image>>& markers, std::int32_t selected,
                     const std::string& selectedSprite, const std::string& other) {
    for (const auto& marker : markers) {
        if (ds::Image* image = marker.get()) image->sprite = other;
    }
    // Comes after the loop, which would otherwise overwrite the chosen marker. An index out of
    // range leaves every marker on the other picture.
    markOne(markers, selected, selectedSprite);
}

void ItemPanel::markOne(const std::vector<ds::Ref<ds::Image>>& markers, std::int32_t selected,
                        const std::string& selectedSprite) {
    if (selected < 0 || static_cast<std::size_t>(selected) >= markers.size()) return;
    if (ds::Image* image = markers[static_cast<std::size_t>(selected)].get()) image->sprite = selectedSprite;
}

void ItemPanel::fillPrices(const std::vector<ds::Ref<ds::Text>>& labels, const std::vector<std::int32_t>& prices) {
    // Stops at the shorter list, so surplus labels keep their text.
    for (std::size_t i = 0; i < labels.size() && i < prices.size(); ++i) {
        if (ds::Text* label = labels[i].get()) label->text = std::to_string(prices[i]);
    }
}

bool ItemPanel::owns(const ds::PrefStore& store, std::int32_t car, ItemType type, std::int32_t item) {
    // Only the exact value counts as owned; an absent key reads as 0. For car 2 and rim 5 the key
    // is "2Ring5".
    return store.getInt(itemOwnershipKey(car, type, item), 0) == kOwnedValue;
}

void ItemPanel::refreshLocks(const Car_Shop& shop, ItemType type, std::int32_t car) {
    const auto* prices = shop.pricesOf(type);
    const auto* locks = shop.locksOf(type);
    // A kind for which the shop has no price or lock list is left alone.
    if (prices == nullptr || locks == nullptr) return;
    for (std::size_t i = 0; i < prices->size() && i < locks->size(); ++i) {
        ds::SceneObject* lock = (*locks)[i].get();
        if (lock == nullptr) continue;
        lock->setActive(!owns(ds::prefs(shop.engine()), car, type, static_cast<std::int32_t>(i)));
    }
}

void ItemPanel::offer(Car_Shop& shop, std::int32_t car, std::int32_t item, ItemType type) {
    // Car, item and kind are all filled in before the buy control appears, so it never shows with
    // a half-set item.
    shop.carID = car;
    shop.itemID = item;
    shop.itemType = type;
    shop.ShowBuyButton(true);
}

void ItemPanel::hideBuyButton(Car_Shop& shop) { shop.ShowBuyButton(false); }

}  // namespace game
