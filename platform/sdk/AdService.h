#pragma once

#include <string>
#include <string_view>

#include "platform/sdk/ServiceEvent.h"

namespace ds {

class Engine;

/// Why an ad could not be loaded or shown.
struct AdError {
    int code = 0;
    std::string description;
};

/// What a completed rewarded video grants, as the ad network reports it. The game pays its own
/// amounts and only takes the event as proof of a completed view.
struct AdReward {
    std::string name;
    int amount = 0;
};

enum class BannerSize { Banner };  ///< the standard 320×50 banner
enum class BannerPosition { Bottom, Top };

/// The advertising SDK's events. Every handler runs on the main thread, in a frame after the call
/// that caused it, never inside that call.
struct AdEvents {
    ServiceEvent<> initializationCompleted;

    ServiceEvent<> bannerLoaded;
    ServiceEvent<const AdError&> bannerLoadFailed;
    ServiceEvent<> bannerClicked;
    ServiceEvent<> bannerScreenPresented;
    ServiceEvent<> bannerScreenDismissed;
    ServiceEvent<> bannerLeftApplication;

    ServiceEvent<> interstitialReady;
    ServiceEvent<const AdError&> interstitialLoadFailed;
    ServiceEvent<> interstitialOpened;
    ServiceEvent<> interstitialClicked;
    ServiceEvent<> interstitialShowSucceeded;
    ServiceEvent<const AdError&> interstitialShowFailed;
    ServiceEvent<> interstitialClosed;

    ServiceEvent<> rewardedVideoOpened;
    ServiceEvent<> rewardedVideoClosed;
    ServiceEvent<> rewardedVideoAvailable;
    ServiceEvent<> rewardedVideoUnavailable;
    ServiceEvent<const AdError&> rewardedVideoShowFailed;
    ServiceEvent<> rewardedVideoClicked;
    /// A rewarded video ran to its end. Fires at most once per show, and never for a video that
    /// failed, was unavailable or was cut short.
    ServiceEvent<const AdReward&> rewardedVideoRewarded;
};

/// The advertising SDK as the game sees it: start it with the application key, keep an
/// interstitial and a rewarded video loaded, show them, and a banner. Main thread only. The app
/// installs one per engine (`installAdService`); game code reaches it through `adService(engine)`.
class AdService {
public:
    virtual ~AdService() = default;

    /// Developer diagnostics of the integration (logged); nothing depends on the outcome.
    virtual void validateIntegration() = 0;
    /// Starts serving ads for the application; `initializationCompleted` follows. Later calls
    /// are ignored (the SDK starts once per process).
    virtual void init(std::string_view appKey) = 0;
    virtual void loadInterstitial() = 0;
    /// True only when showInterstitial would display an ad at once.
    virtual bool isInterstitialReady() const = 0;
    virtual void showInterstitial() = 0;
    virtual void loadRewardedVideo() = 0;
    /// True only when showRewardedVideo would display a video at once.
    virtual bool isRewardedVideoAvailable() const = 0;
    virtual void showRewardedVideo() = 0;
    virtual void loadBanner(BannerSize size, BannerPosition position) = 0;
    virtual void destroyBanner() = 0;
    /// The SDK pauses and resumes with the application.
    virtual void onApplicationPause(bool paused) = 0;

    AdEvents& events() { return m_events; }

protected:
    AdEvents m_events;
};

/// The ad service installed for `engine`. With none installed it is a service that never has an
/// ad (and says so once in the log), so a scene with ads also runs in tools and tests that install none.
AdService& adService(Engine& engine);
/// Installs the service `adService(engine)` returns; the caller keeps ownership, and keeps the
/// service alive while it is installed (or the engine lives). nullptr uninstalls.
void installAdService(Engine& engine, AdService* service);

}  // namespace ds
