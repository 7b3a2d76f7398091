#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "garage/ItemType.h"
#include "platform/core/SceneObject.h"

namespace ds {
class Image;
class PrefStore;
class Text;
}  // namespace ds

namespace game {

class Car_Shop;

/// What the item panels (paint, textures, rims, spoilers, lights) do alike.
struct ItemPanel {
    /// Every marker gets `other`, then marker `selected` gets `selectedSprite`.
    static void mark(const std::vector<ds::Ref<ds::Image>>& markers, std::int32_t selected,
                     const std::string& selectedSprite, const std::string& other);
    /// Marker `selected` alone gets `selectedSprite`; the others keep their pictures.
    static void markOne(const std::vector<ds::Ref<ds::Image>>& markers, std::int32_t selected,
                        const std::string& selectedSprite);
    /// Price label i shows price i, for every label that has a price.
    static void fillPrices(const std::vector<ds::Ref<ds::Text>>& labels, const std::vector<std::int32_t>& prices);
    /// For each price of the kind: lock sign shown, then hidden again when `car` owns the item.
    static void refreshLocks(const Car_Shop& shop, ItemType type, std::int32_t car);
    static bool owns(const ds::PrefStore& store, std::int32_t car, ItemType type, std::int32_t item);
    /// Records (car, item, kind) as the shop's pending item and shows its buy control.
    static void offer(Car_Shop& shop, std::int32_t car, std::int32_t item, ItemType type);
    static void hideBuyButton(Car_Shop& shop);
};

}  // namespace game
