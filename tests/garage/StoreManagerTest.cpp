/*
 * Runs a StoreManager in a real engine over an in-memory preference store. The fixture puts the
 * manager and a CoinsManager wallet in one engine. Each test sets rewards or labels on the
 * manager, runs frames, then reads the outcome from the wallet, the store or the label texts.
 * Tests that need a starting balance write it to the store first, under the keys that build()
 * gives the wallet.
 */
#include <gtest/gtest.h>

#include "garage/CoinsManager.h"
#include "garage/StoreManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Text.h"
#include "tests/FrameStep.h"

namespace game {
namespace {

struct StoreFixture : testing::Test {
    StoreFixture() { ds::installPrefs(engine, store.get()); }

    StoreManager& build() {
        // The batch lasts until build() returns, so the wallet has both keys before the new
        // components are enabled.
        ds::Engine::ConstructionBatch batch(engine);
        ds::SceneObject& storeObject = engine.createObject("StoreManager");
        manager = &storeObject.addComponent<StoreManager>();
        wallet = &engine.createObject("Wallet").addComponent<CoinsManager>();
        wallet->totalCoinKey = "TotalCoins";
        wallet->totalCreditKey = "TotalCredits";
        return *manager;
    }
    ds::Text& label() { return engine.createObject("Label").addComponent<ds::Text>(); }

    // Declared before the engine so that it is destroyed after it; the engine holds only a pointer
    // to this store.
    std::unique_ptr<ds::PrefStore> store = ds::PrefStore::inMemory();
    ds::Engine engine;
    StoreManager* manager = nullptr;
    CoinsManager* wallet = nullptr;
};

TEST_F(StoreFixture, AwardsAddTheConfiguredRewardsAndAreStoredAtOnce) {
    store->setInt("TotalCredits", 5);
    store->setInt("TotalCoins", 40);
    build();
    manager->watchAdCreditReward = 20;
    manager->watchAdCoinReward = 300;
    engine.runFrame(kFrame);
    // Nothing in the test assigns coinsManager, so the manager must have found the wallet itself
    // by the end of the first frame.
    ASSERT_EQ(manager->coinsManager.get(), wallet);

    manager->Button_AwardCreditToPlayer();
    EXPECT_EQ(wallet->GetCredit(), 25);
    EXPECT_EQ(store->getInt("TotalCredits"), 25);
    manager->Button_AwardCoinToPlayer();
    EXPECT_EQ(store->getInt("TotalCoins"), 340);

    // Credits go from 25 to 32 and coins from 340 to 300: a negative reward lowers the balance.
    manager->GiveCreditReward_WatchAd(7);
    manager->GiveCoinReward_WatchAd(-40);
    EXPECT_EQ(store->getInt("TotalCredits"), 32);
    EXPECT_EQ(store->getInt("TotalCoins"), 300);
}

TEST_F(StoreFixture, PackLabelsShowTheAmountsEveryFrame) {
    build();
    ds::Text& credit0 = label();
    ds::Text& credit1 = label();
    ds::Text& coin0 = label();
    ds::Text& spare = label();
    spare.text = "untouched";
    manager->CreditRewards = {500, 0};
    manager->creditAmountText = {credit0, credit1};
    manager->coinsRewards = {25000};
    manager->coinAmountText = {coin0, spare};  // more labels than packs: the extra one stays
    engine.runFrame(kFrame);
    engine.runFrame(kFrame);
    EXPECT_EQ(credit0.text, "x500");
    EXPECT_EQ(credit1.text, "x0");
    EXPECT_EQ(coin0.text, "x25000");  // plain digits, no grouping
    EXPECT_EQ(spare.text, "untouched");

    // Amounts changed by a script show on the next frame.
    manager->CreditRewards[1] = 75;
    engine.runFrame(kFrame);
    EXPECT_EQ(credit1.text, "x75");
}

TEST_F(StoreFixture, EmptyOrShortLabelListsTouchNothingAndDoNotCrash) {
    build();
    ds::Text& only = label();
    only.text = "before";
    manager->coinsRewards = {10, 20};
    manager->coinAmountText = {only};  // a scene file with a label missing
    // Only messages logged after this mark count, so the warning must come from the two frames
    // below.
    const std::uint64_t mark = ds::Log::mark();
    engine.runFrame(kFrame);
    engine.runFrame(kFrame);
    EXPECT_EQ(only.text, "x10");
    EXPECT_TRUE(ds::Log::containsSince(mark, "coinAmountText has 1 labels for 2 amounts"));
}

}  // namespace
}  // namespace game
