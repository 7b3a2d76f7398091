#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/sdk/AdService.h"

namespace ds {
class FloatingText;
}

namespace game {

class StoreManager;

/// The game's one contact with the advertising SDK: starts it with the application key, requests
/// one interstitial and one rewarded video when the scene starts, shows them on request and pays
/// a watched video's pending rewards through the shop's award operations. One per scene that
/// shows ads; each scene load makes a fresh one (and so forgets pending rewards).
class Ads_Manager : public ds::Component {
    DS_COMPONENT(Ads_Manager)
public:
    ds::Ref<StoreManager> storeManager;  ///< pays rewarded-video rewards
    /// The application key registered with the ad network: 9 lower-case hexadecimal characters.
    std::string appKey = "5f9e2c36a";
    bool isCoinsAD = false;   ///< a coin reward waits for the next completed video
    bool isCreditAD = false;  ///< a credit reward waits for the next completed video
    /// The shop's coin and credit packs are paid by a watched video too: the index of the pack
    /// whose video is on screen, -1 for none. Unlike the free rewards a pack asks for one video
    /// only: closed early or failed, it is over and pays nothing.
    std::int32_t coinPackAD = -1;
    std::int32_t creditPackAD = -1;
    /// Where a press that finds no video says so; none in scenes without reward buttons.
    ds::Ref<ds::FloatingText> noVideoMessage;
    static constexpr const char* kNoVideoText = "No video available, try again later";

    void LoadInterstitial_Ad();
    /// Shows the loaded interstitial, or logs "Interstital Not ready". Never requests another.
    void ShowInterstitial_Ad();
    void LoadRewarded_Ad();
    /// Shows the rewarded video, or logs "Rewarded not ready"; pending flags stay set either way.
    void ShowRewardedAd();
    void Button_CoinsAdClicked();
    void Button_CreditsAdClicked();
    /// Coin pack `pack` (an index of the shop's `coinsRewards`) for a watched video.
    void Button_CoinPackClicked(std::int32_t pack);
    /// Credit pack `pack` (an index of the shop's `CreditRewards`) for a watched video.
    void Button_CreditPackClicked(std::int32_t pack);
    /// A standard banner at the bottom of the screen.
    void LoadBanner_Ad();
    void DestroyBanner();

    // SDK event handlers, registered on every enable and never unregistered.
    void SDKinitialized();
    void BannerOnAdLoadedEvent();
    void BannerOnAdLoadFailedEvent(const ds::AdError& error);
    void BannerOnAdClickedEvent();
    void BannerOnAdScreenPresentedEvent();
    void BannerOnAdScreenDismissedEvent();
    void BannerOnAdLeftApplicationEvent();
    void InterstitialOnAdReadyEvent();
    void InterstitialOnAdLoadFailed(const ds::AdError& error);
    void InterstitialOnAdOpenedEvent();
    void InterstitialOnAdClickedEvent();
    void InterstitialOnAdShowSucceededEvent();
    void InterstitialOnAdShowFailedEvent(const ds::AdError& error);
    void InterstitialOnAdClosedEvent();
    void RewardedVideoOnAdOpenedEvent();
    void RewardedVideoOnAdClosedEvent();
    void RewardedVideoOnAdAvailable();
    void RewardedVideoOnAdUnavailable();
    void RewardedVideoOnAdShowFailedEvent(const ds::AdError& error);
    void RewardedVideoOnAdClickedEvent();
    /// Pays the pending rewards: credits first, then coins, each once.
    void RewardedVideoOnAdRewardedEvent(const ds::AdReward& reward);

    static void describe(ds::TypeBuilder<Ads_Manager>& t);

protected:
    void onEnable() override;
    void onStart() override;
    void onApplicationPause(bool paused) override;

private:
    /// Shows the video when one is ready; otherwise logs and says so on screen. True when shown.
    bool showVideoOrSayNone();
};

}  // namespace game
