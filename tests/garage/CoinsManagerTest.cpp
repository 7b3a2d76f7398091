/*
 * Checks that the wallet keeps its coins and credits in step across memory, labels and the
 * preference store. Balances are loaded when the wallet starts, so tests seed the store and then
 * call makeWallet, which steps the first frame. The wallet's own methods add to the balance in
 * memory and carry the result to label and store. The developer keys change the store alone, so
 * memory and store differ until a later addition writes the balance in memory over it.
 */
#include <gtest/gtest.h>

#include "garage/CoinsManager.h"
#include "platform/audio/AudioLibrary.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/DeviceLocale.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Text.h"
#include "tests/FrameStep.h"

namespace game {
namespace {

/// A scene with one wallet and its two labels over an in-memory store, started.
struct WalletFixture : testing::Test {
    // Developer mode is an engine option given at construction, which is why it arrives as a
    // parameter and has a derived fixture. The separator is fixed to a comma so that expected
    // texts do not depend on the machine's locale.
    explicit WalletFixture(bool developerMode = false) : engine(ds::Engine::Options{.developerMode = developerMode}) {
        ds::installPrefs(engine, store.get());
        ds::installInput(engine, &input);
        engine.addSystem(input);
        ds::DeviceLocale::overrideGroupSeparator(",");
    }
    ~WalletFixture() override {
        // The override is static and outlives the fixture, so it is lifted here to keep it from
        // reaching other tests.
        ds::DeviceLocale::overrideGroupSeparator(std::nullopt);
        ds::installInput(engine, nullptr);
    }

    // Seed the store before this call: the frame run at the end loads the balances and fills the
    // labels. The returned wallet belongs to the engine.
    CoinsManager& makeWallet() {
        ds::SceneObject& labels = engine.createObject("Labels");
        coinLabel = &labels.addComponent<ds::Text>();
        creditLabel = &engine.createObject("CreditLabel").addComponent<ds::Text>();
        ds::SceneObject& object = engine.createObject("Wallet");
        object.addComponent<ds::AudioSource>().playOnAwake = false;
        CoinsManager& wallet = object.addComponent<CoinsManager>();
        wallet.totalCoinKey = "TotalCoins";
        wallet.totalCreditKey = "TotalCredits";
        wallet.totalCoinText = *coinLabel;
        wallet.totalCreditText = *creditLabel;
        // The clips differ in name because the audio test tells them apart by it.
        wallet.buyClip.target = &ds::audioLibrary(engine).add(ds::AudioClip("test-buy", 0.2f));
        wallet.errorClip.target = &ds::audioLibrary(engine).add(ds::AudioClip("test-error", 0.2f));
        engine.runFrame(kFrame);
        return wallet;
    }
    // All the keys go down in one frame and come up in the next, so two frames have passed on
    // return and the wallet sees the keys together.
    void pressKeys(std::initializer_list<ds::Key> keys) {
        for (ds::Key key : keys) input.queueKey(key, true);
        engine.runFrame(kFrame);
        for (ds::Key key : keys) input.queueKey(key, false);
        engine.runFrame(kFrame);
    }

    std::unique_ptr<ds::PrefStore> store = ds::PrefStore::inMemory();
    // Input and store precede the engine, so both are still alive while the engine is destroyed.
    ds::Input input;
    ds::Engine engine;
    ds::Text* coinLabel = nullptr;
    ds::Text* creditLabel = nullptr;
};

struct DeveloperWalletFixture : WalletFixture {
    DeveloperWalletFixture() : WalletFixture(true) {}
};

// Balances from 51 to 999 have too few digits to group, so the limit shows in the negative rows:
// 1000 becomes 1,000 but -1000 stays -1000.
TEST(CoinsManagerFormat, GroupsOnlyAboveFifty) {
    // There is no fixture here to set the separator, so the test sets it and lifts it again
    // itself.
    ds::DeviceLocale::overrideGroupSeparator(",");
    const struct {
        std::int32_t balance;
        const char* shown;
    } rows[] = {
        {0, "0"},          {7, "7"},          {50, "50"},
        {51, "51"},        {999, "999"},      {1000, "1,000"},
        {123456, "123,456"}, {1000000, "1,000,000"}, {2147483647, "2,147,483,647"},
        {-40, "-40"},      {-1000, "-1000"},  {-2147483647 - 1, "-2147483648"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.balance);
        EXPECT_EQ(CoinsManager::formatBalance(row.balance), row.shown);
    }
    ds::DeviceLocale::overrideGroupSeparator(".");
    EXPECT_EQ(CoinsManager::formatBalance(1234567), "1.234.567");
    ds::DeviceLocale::overrideGroupSeparator("\u202f");  // narrow no-break space, several bytes
    EXPECT_EQ(CoinsManager::formatBalance(1000), "1\u202f000");
    ds::DeviceLocale::overrideGroupSeparator(std::nullopt);
}

TEST_F(WalletFixture, FreshStoreShowsZeroAndWritesNothing) {
    makeWallet();
    EXPECT_EQ(coinLabel->text, "0");
    EXPECT_EQ(creditLabel->text, "0");
    // Showing a default of 0 must not create the key.
    EXPECT_FALSE(store->hasKey("TotalCoins"));
}

TEST_F(WalletFixture, LoadsSavedBalancesAtStart) {
    store->setInt("TotalCoins", 250);
    store->setInt("TotalCredits", 1200);
    CoinsManager& wallet = makeWallet();
    EXPECT_EQ(wallet.GetMoney(), 250);
    EXPECT_EQ(wallet.GetCredit(), 1200);
    EXPECT_EQ(creditLabel->text, "1,200");
}

TEST_F(WalletFixture, EveryAdditionKeepsMemoryLabelAndStoreTogether) {
    store->setInt("TotalCoins", 250);
    store->setInt("TotalCredits", 30);
    CoinsManager& wallet = makeWallet();

    wallet.SetMoney(100);  // adds, despite its name
    EXPECT_EQ(wallet.totalCoins, 350);
    EXPECT_EQ(coinLabel->text, "350");
    EXPECT_EQ(store->getInt("TotalCoins"), 350);

    wallet.ChangeCredit(-40);  // the wallet does not stop a balance going below zero
    EXPECT_EQ(wallet.totalCredits, -10);
    EXPECT_EQ(creditLabel->text, "-10");
    EXPECT_EQ(store->getInt("TotalCredits"), -10);

    // 350 + 700 - 50 = 1000, which also brings the label to its first grouped value.
    wallet.DailyRewardToPlayer(700);
    wallet.ChangeMoney(-50);
    EXPECT_EQ(store->getInt("TotalCoins"), 1000);
    EXPECT_EQ(coinLabel->text, "1,000");
}

TEST_F(WalletFixture, SaturatesAtTheThirtyTwoBitLimits) {
    store->setInt("TotalCoins", 2147483000);
    store->setInt("TotalCredits", -2147483000);
    CoinsManager& wallet = makeWallet();
    // 2147483000 + 1000000 is past 2147483647, so the sum is held at the limit instead of wrapping
    // to a negative balance. The credits do the same at the lower end.
    wallet.ChangeMoney(1000000);
    wallet.SetCredit(-1000000);
    EXPECT_EQ(store->getInt("TotalCoins"), 2147483647);
    // Written as a subtraction because 2147483648 does not fit a 32-bit int, so the lowest value
    // cannot be written as one negated int literal.
    EXPECT_EQ(store->getInt("TotalCredits"), -2147483647 - 1);
}

TEST_F(WalletFixture, PlayAudioPicksTheClipById) {
    CoinsManager& wallet = makeWallet();
    // Id 0 picks the buy clip; 1 and -1 both give the error clip, so the latter is not tied to a
    // single id.
    const struct {
        std::int32_t id;
        const char* clip;
    } rows[] = {{0, "test-buy"}, {1, "test-error"}, {-1, "test-error"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        wallet.PlayAudio(row.id);
        ASSERT_TRUE(wallet.audioSource->lastOneShotClip());
        EXPECT_EQ(wallet.audioSource->lastOneShotClip().target->name(), row.clip);
    }
}

TEST_F(WalletFixture, DeveloperKeysDoNothingWithoutDeveloperMode) {
    // A balance other than 0 exposes either key: erasing would lose the 200 and adding would raise
    // it.
    store->setInt("TotalCoins", 200);
    makeWallet();
    pressKeys({ds::Key::H, ds::Key::E});
    EXPECT_EQ(store->getInt("TotalCoins"), 200);
}

TEST_F(DeveloperWalletFixture, AddKeyGrowsOnlyTheStoredBalance) {
    store->setInt("TotalCoins", 200);
    CoinsManager& wallet = makeWallet();
    pressKeys({ds::Key::E});
    EXPECT_EQ(coinLabel->text, "200");
    EXPECT_EQ(wallet.totalCoins, 200);
    EXPECT_EQ(store->getInt("TotalCoins"), 1000200);
    // A purchase in the same scene writes from the balance in memory, replacing the increase.
    wallet.ChangeMoney(-50);
    // 200 - 50 = 150, computed from memory; the stored 1000200 plays no part.
    EXPECT_EQ(store->getInt("TotalCoins"), 150);
}

TEST_F(DeveloperWalletFixture, EraseThenAddInOneFrame) {
    store->setInt("TotalCoins", 200);
    // A key that is not one of the wallet's balances, to show that erasing reaches beyond them.
    store->setInt("CarID", 3);
    makeWallet();
    pressKeys({ds::Key::H, ds::Key::E});
    // Erasing comes first, so the addition starts from nothing: 0 + 1000000. The other order would
    // leave no stored balance, and adding without erasing would give 1000200.
    EXPECT_EQ(store->getInt("TotalCoins"), 1000000);
    EXPECT_FALSE(store->hasKey("CarID"));
    EXPECT_EQ(coinLabel->text, "200");  // memory and labels keep their old values
}

}  // namespace
}  // namespace game
