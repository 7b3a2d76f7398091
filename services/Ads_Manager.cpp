#include "services/Ads_Manager.h"

#include <optional>
#include <utility>
#include <vector>

#include "garage/StoreManager.h"
#include "platform/core/Log.h"
#include "platform/widgets/FloatingText.h"

namespace game {

DS_DEFINE_COMPONENT(Ads_Manager, ds::Component)

void Ads_Manager::describe(ds::TypeBuilder<Ads_Manager>& t) {
    t.field("storeManager", &Ads_Manager::storeManager)
        .field("appKey", &Ads_Manager::appKey)
        .field("isCoinsAD", &Ads_Manager::isCoinsAD)
        .field("isCreditAD", &Ads_Manager::isCreditAD)
        .field("coinPackAD", &Ads_Manager::coinPackAD)
        .field("creditPackAD", &Ads_Manager::creditPackAD)
        .field("noVideoMessage", &Ads_Manager::noVideoMessage)
        .operation("LoadInterstitial_Ad", &Ads_Manager::LoadInterstitial_Ad)
        .operation("ShowInterstitial_Ad", &Ads_Manager::ShowInterstitial_Ad)
        .operation("LoadRewarded_Ad", &Ads_Manager::LoadRewarded_Ad)
        .operation("ShowRewardedAd", &Ads_Manager::ShowRewardedAd)
        .operation("Button_CoinsAdClicked", &Ads_Manager::Button_CoinsAdClicked)
        .operation("Button_CreditsAdClicked", &Ads_Manager::Button_CreditsAdClicked)
        .operation("Button_CoinPackClicked", &Ads_Manager::Button_CoinPackClicked)
        .operation("Button_CreditPackClicked", &Ads_Manager::Button_CreditPackClicked)
        .operation("LoadBanner_Ad", &Ads_Manager::LoadBanner_Ad)
        .operation("DestroyBanner", &Ads_Manager::DestroyBanner);
}

void Ads_Manager::onEnable() {
    // Registered on every enable and never removed, as the game always has: enabling twice
    // means every handler runs twice. Handlers of a destroyed manager are dropped by the SDK.
    ds::AdEvents& e = ds::adService(engine()).events();
    const ds::Ref<Ads_Manager> self(*this);
    e.initializationCompleted.bind(self, &Ads_Manager::SDKinitialized);

    e.bannerLoaded.bind(self, &Ads_Manager::BannerOnAdLoadedEvent);
    e.bannerLoadFailed.bind(self, &Ads_Manager::BannerOnAdLoadFailedEvent);
    e.bannerClicked.bind(self, &Ads_Manager::BannerOnAdClickedEvent);
    e.bannerScreenPresented.bind(self, &Ads_Manager::BannerOnAdScreenPresentedEvent);
    e.bannerScreenDismissed.bind(self, &Ads_Manager::BannerOnAdScreenDismissedEvent);
    e.bannerLeftApplication.bind(self, &Ads_Manager::BannerOnAdLeftApplicationEvent);

    e.interstitialReady.bind(self, &Ads_Manager::InterstitialOnAdReadyEvent);
    e.interstitialLoadFailed.bind(self, &Ads_Manager::InterstitialOnAdLoadFailed);
    e.interstitialOpened.bind(self, &Ads_Manager::InterstitialOnAdOpenedEvent);
    e.interstitialClicked.bind(self, &Ads_Manager::InterstitialOnAdClickedEvent);
    e.interstitialShowSucceeded.bind(self, &Ads_Manager::InterstitialOnAdShowSucceededEvent);
    e.interstitialShowFailed.bind(self, &Ads_Manager::InterstitialOnAdShowFailedEvent);
    e.interstitialClosed.bind(self, &Ads_Manager::InterstitialOnAdClosedEvent);

    e.rewardedVideoOpened.bind(self, &Ads_Manager::RewardedVideoOnAdOpenedEvent);
    e.rewardedVideoClosed.bind(self, &Ads_Manager::RewardedVideoOnAdClosedEvent);
    e.rewardedVideoAvailable.bind(self, &Ads_Manager::RewardedVideoOnAdAvailable);
    e.rewardedVideoUnavailable.bind(self, &Ads_Manager::RewardedVideoOnAdUnavailable);
    e.rewardedVideoShowFailed.bind(self, &Ads_Manager::RewardedVideoOnAdShowFailedEvent);
    e.rewardedVideoClicked.bind(self, &Ads_Manager::RewardedVideoOnAdClickedEvent);
    e.rewardedVideoRewarded.bind(self, &Ads_Manager::RewardedVideoOnAdRewardedEvent);
}

void Ads_Manager::onStart() {
    ds::AdService& sdk = ds::adService(engine());
    sdk.validateIntegration();
    sdk.init(appKey);
    LoadInterstitial_Ad();
    LoadRewarded_Ad();
}

void Ads_Manager::onApplicationPause(bool paused) { ds::adService(engine()).onApplicationPause(paused); }

void Ads_Manager::LoadInterstitial_Ad() { ds::adService(engine()).loadInterstitial(); }

void Ads_Manager::ShowInterstitial_Ad() {
    ds::AdService& sdk = ds::adService(engine());
    if (sdk.isInterstitialReady()) {
        sdk.showInterstitial();
    } else {
        ds::Log::info("Interstital Not ready");
    }
}

void Ads_Manager::LoadRewarded_Ad() { ds::adService(engine()).loadRewardedVideo(); }

void Ads_Manager::ShowRewardedAd() { showVideoOrSayNone(); }

bool Ads_Manager::showVideoOrSayNone() {
    ds::AdService& sdk = ds::adService(engine());
    if (sdk.isRewardedVideoAvailable()) {
        sdk.showRewardedVideo();
        return true;
    }
    ds::Log::info("Rewarded not ready");
    // The player pressed for a video: a line in the log is not an answer they can see.
    if (ds::FloatingText* message = noVideoMessage.get()) message->createText2D(kNoVideoText, ds::Vec2{0.0f});
    return false;
}

void Ads_Manager::Button_CoinsAdClicked() { isCoinsAD = true; }

void Ads_Manager::Button_CreditsAdClicked() { isCreditAD = true; }

void Ads_Manager::Button_CoinPackClicked(std::int32_t pack) {
    // One video at a time pays one pack: a press while one shows (its card covers the buttons) waits.
    if (coinPackAD >= 0 || creditPackAD >= 0) return;
    coinPackAD = pack;
    if (!showVideoOrSayNone()) coinPackAD = -1;
}

void Ads_Manager::Button_CreditPackClicked(std::int32_t pack) {
    if (coinPackAD >= 0 || creditPackAD >= 0) return;
    creditPackAD = pack;
    if (!showVideoOrSayNone()) creditPackAD = -1;
}

void Ads_Manager::LoadBanner_Ad() { ds::adService(engine()).loadBanner(ds::BannerSize::Banner, ds::BannerPosition::Bottom); }

void Ads_Manager::DestroyBanner() { ds::adService(engine()).destroyBanner(); }

void Ads_Manager::SDKinitialized() { ds::Log::info("SDK is initialized"); }

// Every other SDK event is accepted and ignored: the game goes on without the ad.
void Ads_Manager::BannerOnAdLoadedEvent() {}
void Ads_Manager::BannerOnAdLoadFailedEvent(const ds::AdError&) {}
void Ads_Manager::BannerOnAdClickedEvent() {}
void Ads_Manager::BannerOnAdScreenPresentedEvent() {}
void Ads_Manager::BannerOnAdScreenDismissedEvent() {}
void Ads_Manager::BannerOnAdLeftApplicationEvent() {}
void Ads_Manager::InterstitialOnAdReadyEvent() {}
void Ads_Manager::InterstitialOnAdLoadFailed(const ds::AdError&) {}
void Ads_Manager::InterstitialOnAdOpenedEvent() {}
void Ads_Manager::InterstitialOnAdClickedEvent() {}
void Ads_Manager::InterstitialOnAdShowSucceededEvent() {}
void Ads_Manager::InterstitialOnAdShowFailedEvent(const ds::AdError&) {}
void Ads_Manager::InterstitialOnAdClosedEvent() {}
void Ads_Manager::RewardedVideoOnAdOpenedEvent() {}
// A pack's video that closes without its reward (the reward comes before the close) or fails to
// show ends that pack's request: a later video must not pay it.
void Ads_Manager::RewardedVideoOnAdClosedEvent() {
    coinPackAD = -1;
    creditPackAD = -1;
}
void Ads_Manager::RewardedVideoOnAdAvailable() {}
void Ads_Manager::RewardedVideoOnAdUnavailable() {}
void Ads_Manager::RewardedVideoOnAdShowFailedEvent(const ds::AdError&) {
    coinPackAD = -1;
    creditPackAD = -1;
}
void Ads_Manager::RewardedVideoOnAdClickedEvent() {}

void Ads_Manager::RewardedVideoOnAdRewardedEvent(const ds::AdReward&) {
    ds::Log::info("reward to player");
    if (!isCreditAD && !isCoinsAD && coinPackAD < 0 && creditPackAD < 0) return;
    StoreManager* store = storeManager.get();
    if (store == nullptr) {
        // A scene with free-reward buttons but no shop component: keep the flags for nothing
        // rather than fail; the scene is mis-built and says so.
        ds::Log::warning("Ads_Manager: no storeManager; the reward cannot be paid");
        return;
    }
    // A pack pays its own amount, read now from the shop's settings; the free rewards pay theirs.
    const auto packAmount = [](const std::vector<std::int32_t>& amounts, std::int32_t pack) -> std::optional<std::int32_t> {
        if (pack < 0 || static_cast<std::size_t>(pack) >= amounts.size()) return std::nullopt;
        return amounts[static_cast<std::size_t>(pack)];
    };
    if (const auto amount = packAmount(store->CreditRewards, std::exchange(creditPackAD, -1))) {
        store->GiveCreditReward_WatchAd(*amount);
    }
    if (isCreditAD) {
        store->Button_AwardCreditToPlayer();
        isCreditAD = false;
    }
    if (const auto amount = packAmount(store->coinsRewards, std::exchange(coinPackAD, -1))) {
        store->GiveCoinReward_WatchAd(*amount);
    }
    if (isCoinsAD) {
        store->Button_AwardCoinToPlayer();
        isCoinsAD = false;
    }
}

}  // namespace game
