#include "services/Ads_Manager.h"

#include "garage/StoreManager.h"
#include "platform/core/Log.h"

namespace game {

DS_DEFINE_COMPONENT(Ads_Manager, ds::Component)

void Ads_Manager::describe(ds::TypeBuilder<Ads_Manager>& t) {
    t.field("storeManager", &Ads_Manager::storeManager)
        .field("appKey", &Ads_Manager::appKey)
        .field("isCoinsAD", &Ads_Manager::isCoinsAD)
        .field("isCreditAD", &Ads_Manager::isCreditAD)
        .operation("LoadInterstitial_Ad", &Ads_Manager::LoadInterstitial_Ad)
        .operation("ShowInterstitial_Ad", &Ads_Manager::ShowInterstitial_Ad)
        .operation("LoadRewarded_Ad", &Ads_Manager::LoadRewarded_Ad)
        .operation("ShowRewardedAd", &Ads_Manager::ShowRewardedAd)
        .operation("Button_CoinsAdClicked", &Ads_Manager::Button_CoinsAdClicked)
        .operation("Button_CreditsAdClicked", &Ads_Manager::Button_CreditsAdClicked)
        .operation("LoadBanner_Ad", &Ads_Manager::LoadBanner_Ad)
        .operation("DestroyBanner", &Ads_Manager::DestroyBanner);
}

void Ads_Manager::onEnable() {
    // Registered on every enable and never removed, as the game always has: enabling twice
    // means every handler runs twice. Handlers of a destroyed manager are dropped by the SDK.
    ds::AdEvents& e = ds::adService().events();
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
    ds::AdService& sdk = ds::adService();
    sdk.validateIntegration();
    sdk.init(appKey);
    LoadInterstitial_Ad();
    LoadRewarded_Ad();
}

void Ads_Manager::onApplicationPause(bool paused) { ds::adService().onApplicationPause(paused); }

void Ads_Manager::LoadInterstitial_Ad() { ds::adService().loadInterstitial(); }

void Ads_Manager::ShowInterstitial_Ad() {
    ds::AdService& sdk = ds::adService();
    if (sdk.isInterstitialReady()) {
        sdk.showInterstitial();
    } else {
        ds::Log::info("Interstital Not ready");
    }
}

void Ads_Manager::LoadRewarded_Ad() { ds::adService().loadRewardedVideo(); }

void Ads_Manager::ShowRewardedAd() {
    ds::AdService& sdk = ds::adService();
    if (sdk.isRewardedVideoAvailable()) {
        sdk.showRewardedVideo();
    } else {
        ds::Log::info("Rewarded not ready");
    }
}

void Ads_Manager::Button_CoinsAdClicked() { isCoinsAD = true; }

void Ads_Manager::Button_CreditsAdClicked() { isCreditAD = true; }

void Ads_Manager::LoadBanner_Ad() { ds::adService().loadBanner(ds::BannerSize::Banner, ds::BannerPosition::Bottom); }

void Ads_Manager::DestroyBanner() { ds::adService().destroyBanner(); }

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
void Ads_Manager::RewardedVideoOnAdClosedEvent() {}
void Ads_Manager::RewardedVideoOnAdAvailable() {}
void Ads_Manager::RewardedVideoOnAdUnavailable() {}
void Ads_Manager::RewardedVideoOnAdShowFailedEvent(const ds::AdError&) {}
void Ads_Manager::RewardedVideoOnAdClickedEvent() {}

void Ads_Manager::RewardedVideoOnAdRewardedEvent(const ds::AdReward&) {
    ds::Log::info("reward to player");
    if (!isCreditAD && !isCoinsAD) return;
    StoreManager* store = storeManager.get();
    if (store == nullptr) {
        // A scene with free-reward buttons but no shop component: keep the flags for nothing
        // rather than fail; the scene is mis-built and says so.
        ds::Log::warning("Ads_Manager: no storeManager; the reward cannot be paid");
        return;
    }
    if (isCreditAD) {
        store->Button_AwardCreditToPlayer();
        isCreditAD = false;
    }
    if (isCoinsAD) {
        store->Button_AwardCoinToPlayer();
        isCoinsAD = false;
    }
}

}  // namespace game
