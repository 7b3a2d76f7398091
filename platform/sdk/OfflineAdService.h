#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/sdk/AdCard.h"
#include "platform/sdk/AdService.h"

namespace ds {

/// How the offline ad service behaves; every time is in seconds of unscaled (real) time.
struct OfflineAdSettings {
    double initSeconds = 0.5;        ///< from init() to initializationCompleted
    double fillDelaySeconds = 1.5;   ///< from a load request to its ad being ready
    double closeAfterSeconds = 5.0;  ///< a full-screen ad can be closed (and a video has run) after this
    /// Headless runs have no player to press close: the ad closes itself when closing is allowed.
    bool closesByItself = true;
};

/// What the next requests of a kind do, for tests and for trying the game without fill.
enum class AdFailure {
    None,        ///< loads fill, shows succeed
    NoFill,      ///< loads fail (load failed / unavailable)
    ShowFailed,  ///< loads fill, but the show fails and the ad is used up
};

enum class AdKind { Interstitial, RewardedVideo, Banner };

/// How the next ad the game asks for goes, once (tests and scripts): its load finds no ad, its
/// show fails, the player closes it before its end, or it runs to its end.
enum class AdOutcome { NoFill, ShowFailed, ClosedEarly, Complete };

/// The advertising SDK with no network: it serves "house" ads of the game's own maps and cars.
/// It behaves like a real service from the game's side: init completes later with its event,
/// a load fills after a delay, a shown ad is a full-screen card (drawn by its AdCardDrawer, the
/// interface layer's) with a close control that works only after `closeAfterSeconds`, and a
/// rewarded video pays its
/// /// reward event only when it ran to its end. Every event reaches the game on the main thread at
/// the start of a later frame than the call that caused it. An ad cut short (its card gone with
/// a scene load) closes without reward; with no drawer, or no scene to draw in, a show fails.
///
/// Add it to the engine as a system: its frameBegin delivers the events and runs the timers.
/// The application key is checked for its form (9 lower-case hexadecimal characters) and never
/// sent anywhere.
class OfflineAdService final : public AdService, public EngineSystem {
public:
    /// Serves the game `engine` runs, which must outlive the service's last call.
    explicit OfflineAdService(Engine& engine, OfflineAdSettings settings = {});
    ~OfflineAdService() override;
    OfflineAdService(const OfflineAdService&) = delete;
    OfflineAdService& operator=(const OfflineAdService&) = delete;

    void validateIntegration() override;
    void init(std::string_view appKey) override;
    void loadInterstitial() override;
    bool isInterstitialReady() const override;
    void showInterstitial() override;
    void loadRewardedVideo() override;
    bool isRewardedVideoAvailable() const override;
    void showRewardedVideo() override;
    void loadBanner(BannerSize size, BannerPosition position) override;
    void destroyBanner() override;
    void onApplicationPause(bool paused) override;

    void frameBegin(Engine& engine) override;

    /// Applies to requests made from now on.
    void setFailure(AdKind kind, AdFailure failure);
    /// One outcome for the next ad, of either kind. NoFill withdraws the interstitial and video
    /// that are loaded (so the next availability check says no) and fails the loads in flight;
    /// with none of either, the next load fails. The other outcomes apply to the next ad shown.
    void setNextOutcome(AdOutcome outcome);
    const OfflineAdSettings& settings() const { return m_settings; }
    void setSettings(const OfflineAdSettings& settings) { m_settings = settings; }

    bool initialized() const { return m_initialized; }
    /// Who draws the cards and the banner; the caller keeps ownership. nullptr: none.
    void setDrawer(AdCardDrawer* drawer) { m_drawer = drawer; }
    /// Whether an interstitial or video is on screen.
    bool showing() const { return m_interstitial.stage == Stage::Showing || m_rewarded.stage == Stage::Showing; }

private:
    enum class Stage { Empty, Loading, Ready, Showing };
    struct Slot {
        Stage stage = Stage::Empty;
        bool loadWaitingForInit = false;
        bool noFillOnce = false;  ///< the load in flight finds no ad (setNextOutcome)
        AdFailure failure = AdFailure::None;
    };
    struct Task {
        double due = 0.0;
        std::uint64_t frame = 0;  ///< runs in a later frame than this one
        std::uint64_t sequence = 0;
        std::function<void()> run;
    };

    void schedule(double delaySeconds, std::function<void()> run);
    void runDueTasks(std::uint64_t frame);
    void requestLoad(AdKind kind);
    void startFill(AdKind kind);
    void show(AdKind kind);
    void allowClose();
    void closePanel(bool ranToEnd);
    bool drawCard(AdKind kind);
    bool drawBanner(BannerPosition position);
    void updateCloseLabel();
    Slot& slot(AdKind kind) { return kind == AdKind::Interstitial ? m_interstitial : m_rewarded; }
    const Slot& slot(AdKind kind) const { return kind == AdKind::Interstitial ? m_interstitial : m_rewarded; }

    Engine& m_engine;
    OfflineAdSettings m_settings;
    bool m_initRequested = false;
    bool m_initialized = false;
    std::string m_appKey;
    bool m_paused = false;
    double m_now = 0.0;  ///< seconds of unpaused real time seen by this service
    Slot m_interstitial;
    Slot m_rewarded;
    AdFailure m_bannerFailure = AdFailure::None;
    std::uint64_t m_bannerGeneration = 0;  ///< a destroy or a new load cancels a pending banner

    bool m_noFillNextLoad = false;
    std::optional<AdOutcome> m_nextShow;  ///< how the next show goes
    std::optional<AdOutcome> m_showing;   ///< how the ad on screen goes, when set by the above
    std::uint64_t m_showGeneration = 0;   ///< tells a timer which show it was meant for

    AdKind m_showingKind = AdKind::Interstitial;
    AdCardDrawer* m_drawer = nullptr;
    double m_closeAllowedAt = 0.0;
    bool m_closeAllowed = false;
    int m_promotion = 0;  ///< which house ad comes next (not the game's seeded random)

    std::vector<Task> m_tasks;
    std::uint64_t m_nextSequence = 0;
    // The card's handlers outlive nothing: they test this before touching the service.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};

}  // namespace ds
