/*
 * Exercises buying in the garage shop together with a real wallet component and an in-memory
 * preference store. A purchase test builds the scene, runs a frame to start it, puts the pending
 * car, kind and item straight into the shop's fields and calls BuyItem. The result is then read
 * from the wallet's balance, the stored keys, the lock signs and the visibility of the buy control
 * and offer window, which have to agree. Tests that loop share one engine, so they clear the scene
 * and step a frame before building again.
 */
#include <gtest/gtest.h>

#include "garage/Car_Shop.h"
#include "garage/CoinsManager.h"
#include "garage/ItemType.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Text.h"
#include "tests/FrameStep.h"

namespace game {
namespace {

/// A garage with a wallet (its offer window hidden), a shop whose every kind has three items
/// priced 100, 150 and 200 with their lock signs shown, and the buy control shown. Started.
struct ShopFixture : testing::Test {
    // Installed before any component exists, since the wallet takes its balance from the store.
    ShopFixture() { ds::installPrefs(engine, store.get()); }

    void build(std::int32_t credits) {
        // The wallet reads its balance from this key when it starts, so the value has to be in
        // place first, and the name must match totalCreditKey below.
        store->setInt("TotalCredits", credits);
        // Stays open until build returns. That is what lets the shop, made first, be linked to a
        // wallet that is added further down.
        ds::Engine::ConstructionBatch batch(engine);
        // The shop is made before the wallet: it must still find it at creation.
        ds::SceneObject& shopObject = engine.createObject("Shop");
        shop = &shopObject.addComponent<Car_Shop>();
        offerWindow = &engine.createObject("OfferWindow");
        // Starts hidden, so finding it active means that BuyItem asked for it.
        offerWindow->setActive(false);
        ds::SceneObject& walletObject = engine.createObject("Wallet");
        walletObject.addComponent<ds::AudioSource>().playOnAwake = false;
        wallet = &walletObject.addComponent<CoinsManager>();
        wallet->totalCoinKey = "TotalCoins";
        wallet->totalCreditKey = "TotalCredits";
        wallet->totalCreditText = engine.createObject("CreditLabel").addComponent<ds::Text>();
        wallet->showOfferWindow = *offerWindow;
        buyButton = &engine.createObject("BuyButton");
        shop->buyButton = *buyButton;
        // Roof is left out: the fixture gives it neither prices nor locks, and its test expects no
        // purchase.
        for (ItemType type : {ItemType::Color, ItemType::Ring, ItemType::Texture, ItemType::Spoiler, ItemType::Light}) {
            pricesFor(type) = {100, 150, 200};
            for (int i = 0; i < 3; ++i) locksFor(type).emplace_back(engine.createObject("Lock"));
        }
    }
    // The first frame after build loads the wallet's balance. Call it before BuyItem.
    void start() { engine.runFrame(kFrame); }
    // The default branch serves Light but also catches any other kind, so calling this with Roof
    // would hand back the lights' prices.
    std::vector<std::int32_t>& pricesFor(ItemType type) {
        switch (type) {
            case ItemType::Color: return shop->colorPrice;
            case ItemType::Ring: return shop->ringPrice;
            case ItemType::Texture: return shop->texturePrice;
            case ItemType::Spoiler: return shop->spoilerPrice;
            default: return shop->LightsPrice;
        }
    }
    std::vector<ds::Ref<ds::SceneObject>>& locksFor(ItemType type) {
        switch (type) {
            case ItemType::Color: return shop->colorLocks;
            case ItemType::Ring: return shop->ringLocks;
            case ItemType::Texture: return shop->textureLocks;
            case ItemType::Spoiler: return shop->spoilerLocks;
            default: return shop->lightsLocks;
        }
    }
    // Sets the three fields that BuyItem works from, with no checks: the item must be a valid
    // index into the kind's prices and locks.
    void pend(std::int32_t car, ItemType type, std::int32_t item) {
        shop->carID = car;
        shop->itemType = type;
        shop->itemID = item;
    }
    // Looks through the shop's own locksOf instead of locksFor. The result is dereferenced
    // unchecked, so pass a kind that has a list and an item within it.
    bool lockShown(ItemType type, std::size_t item) const { return (*shop->locksOf(type))[item]->activeSelf(); }

    // Declared before the engine and so destroyed after it, which keeps the installed store valid
    // for the engine's whole life.
    std::unique_ptr<ds::PrefStore> store = ds::PrefStore::inMemory();
    ds::Engine engine;
    // These point at objects held by the engine. They dangle once a test has destroyed the scene,
    // until the next build sets them again.
    Car_Shop* shop = nullptr;
    CoinsManager* wallet = nullptr;
    ds::SceneObject* offerWindow = nullptr;
    ds::SceneObject* buyButton = nullptr;
};

// An ownership key is car number, word, item number; a selection key is car number, word, "ID".
// The words are not interchangeable: Color is spelled COLOR in the first and Color in the second,
// so renaming either would lose saved purchases.
TEST(ItemTypeTest, KeysAreBuiltFromCarWordAndItem) {
    EXPECT_EQ(itemOwnershipKey(2, ItemType::Color, 5), "2COLOR5");
    EXPECT_EQ(itemSelectionKey(2, ItemType::Color), "2ColorID");
    EXPECT_EQ(itemOwnershipKey(10, ItemType::Texture, 0), "10Texture0");
    EXPECT_EQ(itemSelectionKey(0, ItemType::Light), "0LightID");
    EXPECT_EQ(itemOwnershipKey(1, ItemType::Roof, 0), "");
    EXPECT_FALSE(itemKeyWords(static_cast<ItemType>(9)).has_value());
    // The kind reads and writes by name in scene data and dumps.
    EXPECT_EQ(enumNames(ItemType{})[static_cast<int>(ItemType::Spoiler)], "Spoiler");
    EXPECT_EQ(enumNames(ItemType{})[static_cast<int>(ItemType::Light)], "Light");
}

TEST_F(ShopFixture, FindsTheWalletAtCreationEvenWhenMadeBeforeIt) {
    // No frame is run here, so the link must already exist when the batch closes, not just after
    // the first frame.
    build(0);
    EXPECT_EQ(shop->coinsManager.get(), wallet);
}

TEST_F(ShopFixture, BuysEveryKindWhenCreditsCoverThePrice) {
    // Only two of these kinds write Mesh_ID: Color sets it to 0 and Texture to 1. The others must
    // leave the seeded 7 alone.
    const struct {
        ItemType type;
        const char* owned;
        const char* selected;
        std::int32_t meshIdAfter;  // "Mesh_ID" starts at 7 so an untouched key shows
    } rows[] = {
        {ItemType::Color, "2COLOR1", "2ColorID", 0},
        {ItemType::Texture, "2Texture1", "2TextureID", 1},
        {ItemType::Ring, "2Ring1", "2RingID", 7},
        {ItemType::Spoiler, "2Spoiler1", "2SpoilerID", 7},
        {ItemType::Light, "2Light1", "2LightID", 7},
    };
    for (const auto& row : rows) {
        // Item 1 costs 150, so the balances afterwards are 150 - 150 = 0 and 400 - 150 = 250. The
        // first case pins that a balance equal to the price is enough.
        for (const std::int32_t credits : {150, 400}) {  // exactly the price, and more
            SCOPED_TRACE(std::string(enumNames(row.type)[static_cast<std::size_t>(row.type)]) + " with " +
                         std::to_string(credits));
            store->deleteAll();
            store->setInt("Mesh_ID", 7);
            build(credits);
            start();
            pend(2, row.type, 1);
            shop->BuyItem();

            EXPECT_EQ(wallet->GetCredit(), credits - 150);
            EXPECT_EQ(store->getInt("TotalCredits"), credits - 150);
            // Owned items are marked with the value 3 whatever their index, while the selection
            // key holds the index itself. Buying item 1 keeps the two apart.
            EXPECT_EQ(store->getInt(row.owned), 3);
            EXPECT_EQ(store->getInt(row.selected), 1);
            EXPECT_EQ(store->getInt("Mesh_ID"), row.meshIdAfter);
            EXPECT_FALSE(lockShown(row.type, 1));
            // The neighbours on both sides stay locked, which would catch an index that is off by
            // one.
            EXPECT_TRUE(lockShown(row.type, 0));
            EXPECT_TRUE(lockShown(row.type, 2));
            EXPECT_FALSE(buyButton->activeSelf());
            EXPECT_FALSE(offerWindow->activeSelf());
            EXPECT_EQ(wallet->audioSource->oneShotCount(), 0);  // the purchase is silent
            // Leftovers would give the next shop an old wallet to find, so the whole scene goes
            // before the loop builds again.
            for (ds::SceneObject* o : engine.allObjects()) engine.destroy(*o);
            engine.runFrame(kFrame);
        }
    }
}

TEST_F(ShopFixture, ShortCreditsShowTheOfferWindowAndChangeNothing) {
    for (ItemType type : {ItemType::Color, ItemType::Ring, ItemType::Texture, ItemType::Spoiler, ItemType::Light}) {
        SCOPED_TRACE(static_cast<int>(type));
        store->deleteAll();
        build(149);  // one below the price
        start();
        pend(0, type, 1);
        // Counted after the start, so keys written while starting do not matter. An unchanged
        // count shows that BuyItem added no ownership or selection key.
        const std::size_t keysBefore = store->entries().size();
        shop->BuyItem();

        EXPECT_TRUE(offerWindow->activeSelf());
        // The buy control is hidden after a refused purchase as well as after a successful one.
        EXPECT_FALSE(buyButton->activeSelf());
        EXPECT_EQ(wallet->GetCredit(), 149);
        EXPECT_EQ(store->getInt("TotalCredits"), 149);
        EXPECT_EQ(store->entries().size(), keysBefore);
        EXPECT_FALSE(store->hasKey("Mesh_ID"));
        EXPECT_TRUE(lockShown(type, 1));
        EXPECT_EQ(wallet->audioSource->oneShotCount(), 0);
        for (ds::SceneObject* o : engine.allObjects()) engine.destroy(*o);
        engine.runFrame(kFrame);
    }
}

TEST_F(ShopFixture, PaintExampleAndCreditsLeftAtZero) {
    build(400);
    start();
    pend(2, ItemType::Color, 3);
    // Replaced after the start and still honoured, as BuyItem reads the price when it is called.
    // Item 3 now costs 150, leaving 400 - 150 = 250.
    shop->colorPrice = {0, 50, 100, 150};
    // build makes locks 0 to 2, so item 3 needs a fourth one to hide.
    shop->colorLocks.emplace_back(engine.createObject("Lock3"));
    shop->BuyItem();
    EXPECT_EQ(wallet->GetCredit(), 250);
    EXPECT_EQ(store->getInt("2COLOR3"), 3);
    EXPECT_EQ(store->getInt("2ColorID"), 3);
    EXPECT_EQ(store->getInt("Mesh_ID"), 0);
    EXPECT_FALSE(shop->colorLocks[3]->activeSelf());

    // BuyItem does not test ownership: a second call with the same pending item charges again.
    // The panels keep owned items away from the buy control; this pins that the shop does not.
    shop->BuyItem();
    // 250 - 150 = 100: the balance still covered the price, so this was a full second purchase and
    // not a refusal.
    EXPECT_EQ(wallet->GetCredit(), 100);
}

TEST_F(ShopFixture, RoofAndUnknownKindsOnlyHideTheBuyControl) {
    for (ItemType type : {ItemType::Roof, static_cast<ItemType>(42)}) {
        store->deleteAll();
        // More than any price in the lists, so a hidden offer window cannot be put down to the
        // balance being just enough.
        build(1000);
        start();
        buyButton->setActive(true);
        pend(1, type, 0);
        const std::size_t keysBefore = store->entries().size();
        shop->BuyItem();
        EXPECT_FALSE(buyButton->activeSelf());
        EXPECT_FALSE(offerWindow->activeSelf());
        EXPECT_EQ(wallet->GetCredit(), 1000);
        EXPECT_EQ(store->entries().size(), keysBefore);
        for (ds::SceneObject* o : engine.allObjects()) engine.destroy(*o);
        engine.runFrame(kFrame);
    }
}

TEST_F(ShopFixture, ShowBuyButtonAndFieldsByName) {
    build(0);
    start();
    shop->ShowBuyButton(false);
    EXPECT_FALSE(buyButton->activeSelf());
    shop->ShowBuyButton(true);
    EXPECT_TRUE(buyButton->activeSelf());

    const ds::TypeInfo& type = Car_Shop::staticType();
    // An assertion that stops the test, because the field is dereferenced below. The lookup goes
    // by exact name, so the capital L of LightsPrice is part of what is pinned.
    ASSERT_NE(type.findField("itemType"), nullptr);
    ASSERT_NE(type.findField("LightsPrice"), nullptr);
    ASSERT_NE(type.findOperation("BuyItem"), nullptr);
    shop->itemType = ItemType::Texture;
    EXPECT_EQ(type.findField("itemType")->read(*shop).text, "Texture");
}

}  // namespace
}  // namespace game
