#pragma once

#include <cstdint>
#include <vector>

#include "garage/ItemType.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace ds {
class Text;
}

namespace game {

class CoinsManager;

/// The garage's item shop: the credit price lists of every item kind, the lock signs over the item
/// buttons, the one buy control of the customisation menu and the pending item (car, item, kind)
/// that the item panels record while the player previews something the car does not own.
/// One per garage scene; the panels find it as the single component of its type.
class Car_Shop : public ds::Component {
    DS_COMPONENT(Car_Shop)
public:
    ds::Ref<ds::SceneObject> buyButton;
    // The pending item, written by the panels before they show the buy control; never saved.
    std::int32_t carID = 0;
    std::int32_t itemID = 0;
    ItemType itemType = ItemType::Color;
    ds::Ref<CoinsManager> coinsManager;  ///< the scene's wallet, found at creation

    // Credit prices by item index, shared by all cars; lock and label lists are at least as long.
    std::vector<std::int32_t> colorPrice;
    std::vector<ds::Ref<ds::SceneObject>> colorLocks;
    std::vector<ds::Ref<ds::Text>> colorPriceTexts;
    std::vector<std::int32_t> ringPrice;
    std::vector<ds::Ref<ds::SceneObject>> ringLocks;
    std::vector<ds::Ref<ds::Text>> ringPriceTexts;
    std::vector<std::int32_t> texturePrice;
    std::vector<ds::Ref<ds::SceneObject>> textureLocks;
    std::vector<ds::Ref<ds::Text>> texturePriceTexts;
    std::vector<std::int32_t> spoilerPrice;
    std::vector<ds::Ref<ds::SceneObject>> spoilerLocks;
    std::vector<ds::Ref<ds::Text>> spoilerPriceTexts;
    std::vector<std::int32_t> LightsPrice;
    std::vector<ds::Ref<ds::SceneObject>> lightsLocks;
    std::vector<ds::Ref<ds::Text>> lightsPriceTexts;

    /// Shows or hides the buy control (for controls bound in the scene).
    void ShowBuyButton(bool state);
    /// Buys the pending item with credits: charges the price once, writes the ownership and
    /// selection keys (and "Mesh_ID" for paint and texture) and hides the item's lock. Credits
    /// short: only the wallet's offer window is shown. It does not check ownership (the panels
    /// only offer items the car lacks) and plays no sound. The buy control is hidden in every case.
    void BuyItem();

    /// The price list of a kind, or nullptr for `Roof` and values outside the enum.
    const std::vector<std::int32_t>* pricesOf(ItemType type) const;
    /// The lock list of a kind, or nullptr for `Roof` and values outside the enum.
    const std::vector<ds::Ref<ds::SceneObject>>* locksOf(ItemType type) const;

    static void describe(ds::TypeBuilder<Car_Shop>& t);

protected:
    void onCreate() override;
};

}  // namespace game
