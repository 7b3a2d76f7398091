#include <gtest/gtest.h>

#include <string>

#include "garage/CoinsManager.h"
#include "garage/StoreManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "platform/sdk/OfflineAdService.h"
#include "platform/widgets/AdCardView.h"
#include "services/Ads_Manager.h"
#include "tests/FrameStep.h"

namespace game {
namespace {

int countSince(std::uint64_t mark, std::string_view text) {
    int count = 0;
    for (const ds::Log::Line& line : ds::Log::linesSince(mark)) count += line.text == text ? 1 : 0;
    return count;
}

/// A shop scene: wallet (5 credits, 40 coins), StoreManager paying 20 credits or 300 coins per
/// watched video, and the ad manager, over the offline SDK with short delays. Started.
struct AdsFixture : testing::Test {
    AdsFixture() {
        ds::installPrefs(engine, store.get());
        ds::installAdService(engine, &sdk);
        sdk.setDrawer(&cards);
        engine.addSystem(sdk);
        ds::OfflineAdSettings settings;
        settings.initSeconds = 0.1;
        settings.fillDelaySeconds = 0.2;
        settings.closeAfterSeconds = 1.0;
        sdk.setSettings(settings);
        store->setInt("TotalCredits", 5);
        store->setInt("TotalCoins", 40);
    }
    ~AdsFixture() override { ds::installAdService(engine, nullptr); }

    void build() {
        ds::Engine::ConstructionBatch batch(engine);
        wallet = &engine.createObject("Wallet").addComponent<CoinsManager>();
        wallet->totalCoinKey = "TotalCoins";
        wallet->totalCreditKey = "TotalCredits";
        shop = &engine.createObject("StoreManager").addComponent<StoreManager>();
        shop->watchAdCreditReward = 20;
        shop->watchAdCoinReward = 300;
        ads = &engine.createObject("Ads_Manager").addComponent<Ads_Manager>();
        ads->storeManager = *shop;
    }
    void runFor(double seconds) {
        for (double t = 0.0; t < seconds - 1e-9; t += kFrame) engine.runFrame(kFrame);
    }
    /// The player presses a free-reward button: flag, then the video, then waits it out.
    void pressFreeReward(bool credits) {
        if (credits) ads->Button_CreditsAdClicked();
        else ads->Button_CoinsAdClicked();
        ads->ShowRewardedAd();
        runFor(1.5);
    }
    std::int32_t credits() const { return store->getInt("TotalCredits"); }
    std::int32_t coins() const { return store->getInt("TotalCoins"); }

    std::unique_ptr<ds::PrefStore> store = ds::PrefStore::inMemory();
    ds::Engine engine;
    ds::AdCardView cards{engine};
    ds::OfflineAdService sdk{engine};
    CoinsManager* wallet = nullptr;
    StoreManager* shop = nullptr;
    Ads_Manager* ads = nullptr;
};

TEST_F(AdsFixture, StartsTheSdkAndLoadsOneOfEach) {
    const std::uint64_t mark = ds::Log::mark();
    build();
    engine.runFrame(kFrame);
    EXPECT_FALSE(ds::Log::containsSince(mark, "SDK is initialized"));  // it is reported later
    runFor(0.5);
    EXPECT_EQ(countSince(mark, "SDK is initialized"), 1);
    EXPECT_TRUE(sdk.isInterstitialReady());
    EXPECT_TRUE(sdk.isRewardedVideoAvailable());
    EXPECT_EQ(Ads_Manager::staticType().findField("appKey")->read(*ads).text, "5f9e2c36a");
}

TEST_F(AdsFixture, RewardedVideoSequences) {
    const struct {
        const char* name;
        // Steps: 'c' coin button + show, 'r' credit button + show, 'n' no video available from
        // now on, 'f' the next show fails, 'l' the scene asks for another video.
        const char* steps;
        std::int32_t credits;
        std::int32_t coins;
        bool coinFlagLeft;
        bool creditFlagLeft;
    } rows[] = {
        {"coins", "c", 5, 340, false, false},
        {"credits", "r", 25, 40, false, false},
        {"coins while none available, then credits pay both", "nc l r", 25, 340, false, false},
        {"failed show pays nothing and keeps the flag", "fc", 5, 40, true, false},
        {"failed show, the next completed video pays", "fc l r", 25, 340, false, false},
        {"second press before any reload finds no video", "c c", 5, 340, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        store->setInt("TotalCredits", 5);
        store->setInt("TotalCoins", 40);
        ds::OfflineAdService fresh(engine, sdk.settings());  // each scene load starts from a fresh SDK here
        ds::installAdService(engine, &fresh);
        fresh.setDrawer(&cards);
        engine.addSystem(fresh);
        build();
        runFor(0.5);
        for (const char* step = row.steps; *step != '\0'; ++step) {
            switch (*step) {
                case 'c': pressFreeReward(false); break;
                case 'r': pressFreeReward(true); break;
                case 'n': {
                    // Use the loaded video up with a failed show, and fill no other.
                    fresh.setFailure(ds::AdKind::RewardedVideo, ds::AdFailure::ShowFailed);
                    fresh.showRewardedVideo();
                    fresh.setFailure(ds::AdKind::RewardedVideo, ds::AdFailure::None);
                    runFor(0.1);
                    ASSERT_FALSE(fresh.isRewardedVideoAvailable());
                    break;
                }
                case 'f': fresh.setFailure(ds::AdKind::RewardedVideo, ds::AdFailure::ShowFailed); break;
                case 'l':
                    fresh.setFailure(ds::AdKind::RewardedVideo, ds::AdFailure::None);
                    ads->LoadRewarded_Ad();
                    runFor(0.5);
                    break;
                default: break;
            }
        }
        EXPECT_EQ(credits(), row.credits);
        EXPECT_EQ(coins(), row.coins);
        EXPECT_EQ(wallet->GetCredit(), row.credits);  // wallet and store agree
        EXPECT_EQ(ads->isCoinsAD, row.coinFlagLeft);
        EXPECT_EQ(ads->isCreditAD, row.creditFlagLeft);
        for (ds::SceneObject* o : engine.allObjects()) engine.destroy(*o);
        engine.runFrame(kFrame);
        engine.removeSystem(fresh);
        ds::installAdService(engine, &sdk);
    }
}

TEST_F(AdsFixture, NotAvailableLogsAndBothFlagsPayFromOneVideo) {
    build();
    runFor(0.5);
    sdk.setFailure(ds::AdKind::RewardedVideo, ds::AdFailure::ShowFailed);
    const std::uint64_t mark = ds::Log::mark();
    ads->Button_CoinsAdClicked();
    ads->ShowRewardedAd();  // shown, but the show fails: the video is used up
    runFor(0.2);
    ads->ShowRewardedAd();
    EXPECT_EQ(countSince(mark, "Rewarded not ready"), 1);
    EXPECT_EQ(coins(), 40);

    // One completed video pays both pending rewards, within the manager's own handler.
    sdk.setFailure(ds::AdKind::RewardedVideo, ds::AdFailure::None);
    ads->LoadRewarded_Ad();
    runFor(0.5);
    std::vector<std::string> order;
    sdk.events().rewardedVideoRewarded.addListener([&](const ds::AdReward&) {
        order.push_back(std::to_string(credits()) + "/" + std::to_string(coins()));
    });
    pressFreeReward(true);
    EXPECT_EQ(credits(), 25);
    EXPECT_EQ(coins(), 340);
    EXPECT_EQ(order, std::vector<std::string>{"25/340"});  // paid before later handlers run
    EXPECT_EQ(countSince(mark, "reward to player"), 1);
}

TEST_F(AdsFixture, EnablingTwiceLogsTwiceAndPaysOnce) {
    build();
    runFor(0.5);
    ads->object().setActive(false);
    ads->object().setActive(true);  // handlers registered a second time
    const std::uint64_t mark = ds::Log::mark();
    pressFreeReward(false);
    EXPECT_EQ(countSince(mark, "reward to player"), 2);
    EXPECT_EQ(coins(), 340);
    EXPECT_FALSE(ads->isCoinsAD);
}

TEST_F(AdsFixture, InterstitialShowsOnceThenLogsNotReady) {
    build();
    const std::uint64_t early = ds::Log::mark();
    engine.runFrame(kFrame);
    ads->ShowInterstitial_Ad();  // the finish line asks before the fill: nothing blocks
    EXPECT_EQ(countSince(early, "Interstital Not ready"), 1);
    EXPECT_EQ(cards.panel(), nullptr);

    runFor(0.5);
    const std::uint64_t mark = ds::Log::mark();
    ads->ShowInterstitial_Ad();
    ASSERT_NE(cards.panel(), nullptr);
    // Later exits of other cars from the finish trigger: no new ad is ever requested.
    ads->ShowInterstitial_Ad();
    runFor(1.5);
    ads->ShowInterstitial_Ad();
    runFor(1.0);
    EXPECT_EQ(countSince(mark, "Interstital Not ready"), 2);
    EXPECT_FALSE(sdk.isInterstitialReady());
    EXPECT_EQ(engine.time().timeScale(), 1.0f);
}

TEST_F(AdsFixture, PauseReachesTheSdkAndAMissingShopPaysNothing) {
    build();
    ads->storeManager.reset();
    engine.runFrame(kFrame);  // started: the SDK's init is under way
    engine.setApplicationPaused(true);
    runFor(1.0);
    EXPECT_FALSE(sdk.initialized());  // the SDK's clock held
    engine.setApplicationPaused(false);
    runFor(0.5);
    EXPECT_TRUE(sdk.initialized());
    pressFreeReward(false);
    EXPECT_EQ(coins(), 40);
    EXPECT_TRUE(ads->isCoinsAD);
}

}  // namespace
}  // namespace game
