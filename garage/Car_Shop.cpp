/*
 * Sells the pending garage item for credits. The item panels set carID, itemID and itemType and
 * show the buy control; BuyItem then looks up the price by kind, asks the wallet for the balance,
 * and on success records ownership and selection in the preference store. The balance itself is
 * changed and saved by CoinsManager, not here. The keys come from the shared item key functions,
 * so the panels read back what a purchase wrote.
 */
#include "garage/Car_Shop.h"

#include "garage/CoinsManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Text.h"

namespace game {

DS_DEFINE_COMPONENT(Car_Shop, ds::Component)

void Car_Shop::describe(ds::TypeBuilder<Car_Shop>& t) {
    t.field("buyButton", &Car_Shop::buyButton)
        .field("carID", &Car_Shop::carID)
        .field("itemID", &Car_Shop::itemID)
        .field("itemType", &Car_Shop::itemType)
        .field("coinsManager", &Car_Shop::coinsManager)
        .field("colorPrice", &Car_Shop::colorPrice)
        .field("colorLocks", &Car_Shop::colorLocks)
        .field("colorPriceTexts", &Car_Shop::colorPriceTexts)
        .field("ringPrice", &Car_Shop::ringPrice)
        .field("ringLocks", &Car_Shop::ringLocks)
        .field("ringPriceTexts", &Car_Shop::ringPriceTexts)
        .field("texturePrice", &Car_Shop::texturePrice)
        .field("textureLocks", &Car_Shop::textureLocks)
        .field("texturePriceTexts", &Car_Shop::texturePriceTexts)
        .field("spoilerPrice", &Car_Shop::spoilerPrice)
        .field("spoilerLocks", &Car_Shop::spoilerLocks)
        .field("spoilerPriceTexts", &Car_Shop::spoilerPriceTexts)
        .field("LightsPrice", &Car_Shop::LightsPrice)
        .field("lightsLocks", &Car_Shop::lightsLocks)
        .field("lightsPriceTexts", &Car_Shop::lightsPriceTexts)
        .operation("ShowBuyButton", &Car_Shop::ShowBuyButton)
        .operation("BuyItem", &Car_Shop::BuyItem);
}

void Car_Shop::onCreate() {
    // At creation, not start: the item panels read the wallet through the shop when they start.
    coinsManager = engine().findObjectOfType<CoinsManager>();
}

const std::vector<std::int32_t>* Car_Shop::pricesOf(ItemType type) const {
    switch (type) {
        case ItemType::Color: return &colorPrice;
        case ItemType::Ring: return &ringPrice;
        case ItemType::Texture: return &texturePrice;
        case ItemType::Spoiler: return &spoilerPrice;
        case ItemType::Light: return &LightsPrice;
        case ItemType::Roof: break;
    }
    return nullptr;
}

// Must cover the same kinds as pricesOf: BuyItem dereferences this result after checking only the
// price list.
const std::vector<ds::Ref<ds::SceneObject>>* Car_Shop::locksOf(ItemType type) const {
    switch (type) {
        case ItemType::Color: return &colorLocks;
        case ItemType::Ring: return &ringLocks;
        case ItemType::Texture: return &textureLocks;
        case ItemType::Spoiler: return &spoilerLocks;
        case ItemType::Light: return &lightsLocks;
        case ItemType::Roof: break;
    }
    return nullptr;
}

void Car_Shop::ShowBuyButton(bool state) {
    // Without a button in the scene the call does nothing.
    if (ds::SceneObject* button = buyButton.get()) button->setActive(state);
}

// Works in stages: a kind without prices or key words, such as Roof for prices, is passed over
// silently, then the index is checked, then the balance. Nothing is charged or written until all
// three have passed.
void Car_Shop::BuyItem() {
    const std::vector<std::int32_t>* prices = pricesOf(itemType);
    const std::optional<ItemKeyWords> words = itemKeyWords(itemType);
    CoinsManager* wallet = coinsManager.get();
    if (prices != nullptr && words && wallet != nullptr) {
        // The sign is tested before the cast, because a negative index would turn into a huge
        // unsigned one.
        const bool known = itemID >= 0 && static_cast<std::size_t>(itemID) < prices->size();
        DS_ASSERT(known, "the pending item must index the kind's price list; the panels record existing buttons only");
        if (known) {
            const std::int32_t price = (*prices)[static_cast<std::size_t>(itemID)];
            // Credits equal to the price are enough: 500 credits buy an item of 500 and leave 0.
            if (wallet->GetCredit() < price) {
                if (ds::SceneObject* offer = wallet->showOfferWindow.get()) offer->setActive(true);
            } else {
                // The wallet adds its argument, hence the minus sign; it also refreshes the label
                // and saves the new balance.
                wallet->ChangeCredit(-price);
                ds::PrefStore& store = ds::prefs(engine());
                store.setInt(itemOwnershipKey(carID, itemType, itemID), kOwnedValue);
                // A bought item becomes the car's selected one at once, so the loaders and panels
                // that read this key pick it up without another click.
                store.setInt(itemSelectionKey(carID, itemType), itemID);
                const auto& locks = *locksOf(itemType);
                // A lock list shorter than the price list only means no sign is hidden; the
                // purchase still stands.
                if (static_cast<std::size_t>(itemID) < locks.size()) {
                    if (ds::SceneObject* lock = locks[static_cast<std::size_t>(itemID)].get()) lock->setActive(false);
                }
                if (words->meshIdAfterPurchase) store.setInt(kMeshIdKey, *words->meshIdAfterPurchase);
            }
        } else {
            ds::Log::error("Car_Shop: item {} of kind {} has no price; nothing bought", itemID,
                           static_cast<int>(itemType));
        }
    } else if (prices != nullptr && wallet == nullptr) {
        // Reported once per key, as a scene without a wallet would otherwise repeat it on every
        // click.
        ds::Log::warningOnce("Car_Shop.coinsManager", "Car_Shop: no wallet in the scene; nothing can be bought");
    }
    ShowBuyButton(false);
}

}  // namespace game
