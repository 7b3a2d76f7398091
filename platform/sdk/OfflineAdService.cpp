/*
 * Plays the part of an ad SDK with timers alone. Public calls change a slot's stage and queue
 * tasks; frameBegin moves the clock, watches the card on screen and runs the tasks that are due,
 * and those tasks raise the events. An interstitial or video slot goes from Empty through Loading
 * and Ready to Showing, and back to Empty when it closes or fails. Without frameBegin no event
 * arrives and no load finishes. Generation counters make timers harmless once the show or banner
 * they were meant for has gone.
 */
#include "platform/sdk/OfflineAdService.h"

#include <array>
#include <cmath>
#include <utility>

#include "platform/core/Log.h"

namespace ds {

namespace {

constexpr int kNotInitialized = 508;
constexpr int kNoFill = 509;
constexpr int kNotReady = 510;
constexpr int kShowFailed = 520;
constexpr int kAlreadyShowing = 521;
// Slack for the clock, a sum of many frame times that can fall just short of a due time through
// rounding.
constexpr double kTimeEpsilon = 1e-9;

struct Promotion {
    const char* headline;
    const char* body;
};
// House ads: the game's own maps and garage, in turn.
constexpr std::array<Promotion, 4> kPromotions{{
    {"Desert 1_1", "Finish the forest tracks and the dunes are yours."},
    {"SnowLevel", "Ice, drifts and rivals: the snow map is waiting."},
    {"New in the garage", "Paint, rims, spoilers and lights for every car."},
    {"Forest_Map 1", "Six tracks under the pines. Beat the rivals' best times."},
}};

bool validAppKey(std::string_view key) {
    if (key.size() != 9) return false;
    for (char c : key) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace

OfflineAdService::OfflineAdService(Engine& engine, OfflineAdSettings settings) : m_engine(engine), m_settings(settings) {}

OfflineAdService::~OfflineAdService() = default;

// The frame number keeps a task out of the frame that queued it, even at zero delay, so callers
// never get an event from inside their own call. The sequence number keeps tasks with equal due
// times in the order they were queued.
void OfflineAdService::schedule(double delaySeconds, std::function<void()> run) {
    m_tasks.push_back(Task{m_now + std::max(0.0, delaySeconds), m_engine.time().frameCount(), m_nextSequence++, std::move(run)});
}

// Runs the due tasks one by one, earliest first, searching afresh after each because a task may
// add others. At time 2.0, tasks (due 2.0, sequence 5), (1.5, 7) and (2.0, 4) run in the order 7,
// 4, 5.
void OfflineAdService::runDueTasks(std::uint64_t frame) {
    for (;;) {
        std::size_t best = m_tasks.size();
        for (std::size_t i = 0; i < m_tasks.size(); ++i) {
            const Task& task = m_tasks[i];
            if (task.frame >= frame || task.due > m_now + kTimeEpsilon) continue;
            if (best == m_tasks.size() || task.due < m_tasks[best].due ||
                (task.due == m_tasks[best].due && task.sequence < m_tasks[best].sequence)) {
                best = i;
            }
        }
        if (best == m_tasks.size()) return;
        // The function is moved out and its entry erased before the call: running it may grow
        // m_tasks, which would move the entry from under it.
        std::function<void()> run = std::move(m_tasks[best].run);
        m_tasks.erase(m_tasks.begin() + static_cast<std::ptrdiff_t>(best));
        // Tasks it schedules carry this frame, so they wait for the next one.
        run();
    }
}

void OfflineAdService::frameBegin(Engine& engine) {
    if (!m_paused) m_now += engine.time().unscaledDeltaTime();
    const bool showing = m_interstitial.stage == Stage::Showing || m_rewarded.stage == Stage::Showing;
    if (showing) {
        if (m_drawer == nullptr || !m_drawer->cardShowing()) {
            closePanel(false);  // cut short: its scene went away
        } else {
            // Unlocking comes before the label update, so the label shows the new state in the
            // same frame. If unlocking closes the card, the update finds no card and does nothing.
            if (!m_closeAllowed && m_now + kTimeEpsilon >= m_closeAllowedAt) allowClose();
            updateCloseLabel();
        }
    }
    runDueTasks(engine.time().frameCount());
}

void OfflineAdService::validateIntegration() {
    Log::info("advertising: offline house-ad service, integration complete (no network; nothing is sent)");
}

void OfflineAdService::init(std::string_view appKey) {
    if (m_initRequested) {
        if (appKey != m_appKey) Log::warning("advertising: already started; the other application key is ignored");
        return;
    }
    // The key is checked before m_initRequested is set, so after a rejected key init can be called
    // again with a good one.
    if (!validAppKey(appKey)) {
        Log::error("advertising: application key {:?} is not 9 lower-case hexadecimal characters; ads stay off",
                   std::string(appKey.substr(0, 64)));
        return;
    }
    m_initRequested = true;
    m_appKey = std::string(appKey);
    schedule(m_settings.initSeconds, [this] {
        // Set before the event, so that a load requested from its handler starts filling directly
        // and is not also picked up by the loop below.
        m_initialized = true;
        m_events.initializationCompleted.invoke();
        for (AdKind kind : {AdKind::Interstitial, AdKind::RewardedVideo}) {
            // Loads asked for before this moment have been held in Loading; their fill delay
            // starts only now.
            if (slot(kind).loadWaitingForInit) {
                slot(kind).loadWaitingForInit = false;
                startFill(kind);
            }
        }
    });
}

void OfflineAdService::requestLoad(AdKind kind) {
    Slot& s = slot(kind);
    if (s.stage == Stage::Ready) {
        // Already loaded: the SDK reports it again rather than fetching another.
        schedule(0.0, [this, kind] {
            // The ad may have been shown or withdrawn between the request and this frame, and then
            // it must not be announced.
            if (slot(kind).stage != Stage::Ready) return;
            if (kind == AdKind::Interstitial) m_events.interstitialReady.invoke();
            else m_events.rewardedVideoAvailable.invoke();
        });
        return;
    }
    // A load already under way, or an ad on screen, absorbs the request without a second event.
    if (s.stage != Stage::Empty) return;
    if (!m_initRequested) {
        schedule(0.0, [this, kind] {
            if (kind == AdKind::Interstitial) {
                m_events.interstitialLoadFailed.invoke(AdError{kNotInitialized, "the SDK has not been initialised"});
            } else {
                m_events.rewardedVideoUnavailable.invoke();
            }
        });
        return;
    }
    s.stage = Stage::Loading;
    // A no-fill set while nothing was loaded or loading is handed to the first slot that starts a
    // load, and used up there.
    if (m_noFillNextLoad) {
        m_noFillNextLoad = false;
        s.noFillOnce = true;
    }
    if (!m_initialized) {
        s.loadWaitingForInit = true;
        return;
    }
    startFill(kind);
}

// The lasting failure setting is captured as the delay starts, so changing it later does not
// affect this load. The one-time noFillOnce is read when the delay ends, so setNextOutcome can
// still fail a load in flight.
void OfflineAdService::startFill(AdKind kind) {
    const AdFailure failure = slot(kind).failure;
    schedule(m_settings.fillDelaySeconds, [this, kind, failure] {
        Slot& s = slot(kind);
        if (s.stage != Stage::Loading) return;
        const bool noFillOnce = std::exchange(s.noFillOnce, false);
        if (failure == AdFailure::NoFill || noFillOnce) {
            s.stage = Stage::Empty;
            if (kind == AdKind::Interstitial) m_events.interstitialLoadFailed.invoke(AdError{kNoFill, "no fill"});
            else m_events.rewardedVideoUnavailable.invoke();
            return;
        }
        s.stage = Stage::Ready;
        if (kind == AdKind::Interstitial) m_events.interstitialReady.invoke();
        else m_events.rewardedVideoAvailable.invoke();
    });
}

void OfflineAdService::loadInterstitial() { requestLoad(AdKind::Interstitial); }
void OfflineAdService::loadRewardedVideo() { requestLoad(AdKind::RewardedVideo); }
bool OfflineAdService::isInterstitialReady() const { return m_interstitial.stage == Stage::Ready; }
bool OfflineAdService::isRewardedVideoAvailable() const { return m_rewarded.stage == Stage::Ready; }
void OfflineAdService::showInterstitial() { show(AdKind::Interstitial); }
void OfflineAdService::showRewardedVideo() { show(AdKind::RewardedVideo); }

// Refuses in order: no ad ready, another ad showing, then a failure that was asked for or a
// missing drawer. The first two leave this slot as it was; the last empties it. Each refusal is
// reported through a queued event.
void OfflineAdService::show(AdKind kind) {
    Slot& s = slot(kind);
    auto fail = [this, kind](AdError error) {
        schedule(0.0, [this, kind, error] {
            if (kind == AdKind::Interstitial) m_events.interstitialShowFailed.invoke(error);
            else m_events.rewardedVideoShowFailed.invoke(error);
        });
    };
    if (s.stage != Stage::Ready) {
        fail(AdError{kNotReady, "no ad is ready to show"});
        return;
    }
    if (m_interstitial.stage == Stage::Showing || m_rewarded.stage == Stage::Showing) {
        fail(AdError{kAlreadyShowing, "another ad is showing"});
        return;
    }
    // Taken only once the ad is ready and the screen is free, so a refused show does not use up
    // the outcome set for the next one.
    const std::optional<AdOutcome> outcome = std::exchange(m_nextShow, std::nullopt);
    if (s.failure == AdFailure::ShowFailed || outcome == AdOutcome::ShowFailed || m_drawer == nullptr) {
        s.stage = Stage::Empty;  // a failed show uses the ad up, as real networks do
        fail(AdError{kShowFailed, "the ad could not be shown"});
        return;
    }
    s.stage = Stage::Showing;
    m_showingKind = kind;
    m_showing = outcome;
    // The early-close timer remembers this number; closePanel raises the counter, so a timer left
    // from a finished show cannot close the next ad.
    const std::uint64_t generation = ++m_showGeneration;
    // With the default 5 seconds this fires after 2.5, and closing with false means no reward.
    if (outcome == AdOutcome::ClosedEarly) {
        // The player gives up half way, before the close control would let them leave with a reward.
        schedule(m_settings.closeAfterSeconds * 0.5, [this, generation] {
            if (generation == m_showGeneration && m_drawer != nullptr && m_drawer->cardShowing()) closePanel(false);
        });
    }
    // Reset before the card is drawn, because the card's close handler tests this flag.
    m_closeAllowed = false;
    m_closeAllowedAt = m_now + m_settings.closeAfterSeconds;
    drawCard(kind);
    updateCloseLabel();
    // Queued at show time, so the opened events come ahead of the closed event that closePanel
    // queues later.
    schedule(0.0, [this, kind] {
        if (kind == AdKind::Interstitial) {
            m_events.interstitialOpened.invoke();
            m_events.interstitialShowSucceeded.invoke();
        } else {
            m_events.rewardedVideoOpened.invoke();
            m_events.rewardedVideoUnavailable.invoke();  // the one loaded video is in use
        }
    });
}

// Ends the waiting time. The ad closes here, as run to its end, when the settings ask for it or
// the outcome was Complete; otherwise the card stays until its close control is used.
void OfflineAdService::allowClose() {
    m_closeAllowed = true;
    updateCloseLabel();
    if (m_settings.closesByItself || m_showing == AdOutcome::Complete) closePanel(true);
}

// Frees the slot at once, so the game can request a new load before the closed event arrives. The
// kind is copied into the queued task because another show may change m_showingKind first.
// `ranToEnd` matters for rewarded videos only.
void OfflineAdService::closePanel(bool ranToEnd) {
    const AdKind kind = m_showingKind;
    if (m_drawer != nullptr) m_drawer->hideCard();
    m_closeAllowed = false;
    m_showing.reset();
    ++m_showGeneration;
    slot(kind).stage = Stage::Empty;
    schedule(0.0, [this, kind, ranToEnd] {
        if (kind == AdKind::Interstitial) {
            m_events.interstitialClosed.invoke();
            return;
        }
        // Only a video that ran to its end pays; the reward comes before the close, as players
        // expect the balance to have grown when the game shows again.
        if (ranToEnd) m_events.rewardedVideoRewarded.invoke(AdReward{"Reward", 1});
        m_events.rewardedVideoClosed.invoke();
    });
}

// Rounds the time left up, so 3.2 seconds reads "Close in 4" and the count never shows 0. Once the
// time is over but closing is not yet unlocked, the label is already "Close" with the control
// disabled.
void OfflineAdService::updateCloseLabel() {
    if (m_drawer == nullptr || !m_drawer->cardShowing()) return;
    const double remaining = std::max(0.0, m_closeAllowedAt - m_now);
    if (m_closeAllowed || remaining <= 0.0) {
        m_drawer->setCloseControl("Close", m_closeAllowed);
        return;
    }
    const int seconds = static_cast<int>(std::ceil(remaining));
    m_drawer->setCloseControl(fmt::format("Close in {}", seconds), false);
}

// Takes the next promotion in the cycle 0, 1, 2, 3, 0. The drawer must not be null; show() has
// checked that.
bool OfflineAdService::drawCard(AdKind kind) {
    const Promotion& promotion = kPromotions[static_cast<std::size_t>(m_promotion)];
    m_promotion = (m_promotion + 1) % static_cast<int>(kPromotions.size());
    AdCard card{"DUNESTRIKE", promotion.headline, promotion.body,
                kind == AdKind::RewardedVideo ? "Watch to the end for your reward" : "Ad"};
    // A drawer may keep these handlers after the service is destroyed. They hold a weak pointer to
    // m_lifetime, which has expired by then, and return before using `this`.
    std::weak_ptr<int> alive = m_lifetime;
    auto clicked = [this, alive, kind] {
        if (alive.expired()) return;
        schedule(0.0, [this, kind] {
            if (kind == AdKind::Interstitial) m_events.interstitialClicked.invoke();
            else m_events.rewardedVideoClicked.invoke();
        });
    };
    auto closed = [this, alive] {
        // A press before the waiting time is over is ignored; one after it counts as having run to
        // the end, so a video pays.
        if (alive.expired() || !m_closeAllowed) return;
        closePanel(true);
    };
    return m_drawer->showCard(card, clicked, closed);
}

void OfflineAdService::loadBanner(BannerSize, BannerPosition position) {
    // Each call makes earlier pending banners stale. A load given number 1 and followed by a
    // destroy finds the counter at 2 and ends without an event.
    const std::uint64_t generation = ++m_bannerGeneration;
    if (!m_initRequested) {
        schedule(0.0, [this] {
            m_events.bannerLoadFailed.invoke(AdError{kNotInitialized, "the SDK has not been initialised"});
        });
        return;
    }
    const AdFailure failure = m_bannerFailure;
    schedule(m_settings.fillDelaySeconds, [this, generation, position, failure] {
        if (generation != m_bannerGeneration) return;  // destroyed or asked again meanwhile
        // The banner is drawn only if fill is allowed, and a drawer that is missing or cannot draw
        // it is reported as no fill too.
        if (failure == AdFailure::NoFill || !drawBanner(position)) {
            m_events.bannerLoadFailed.invoke(AdError{kNoFill, "no fill"});
            return;
        }
        m_events.bannerLoaded.invoke();
    });
}

bool OfflineAdService::drawBanner(BannerPosition position) {
    if (m_drawer == nullptr) return false;
    std::weak_ptr<int> alive = m_lifetime;
    return m_drawer->showBanner(position, "DUNESTRIKE: new tracks to race", [this, alive] {
        if (alive.expired()) return;
        schedule(0.0, [this] { m_events.bannerClicked.invoke(); });
    });
}

// Hides a visible banner and cancels one still loading; neither raises an event.
void OfflineAdService::destroyBanner() {
    ++m_bannerGeneration;
    if (m_drawer != nullptr) m_drawer->hideBanner();
}

// Pausing stops the service's clock, so fill delays and the close countdown resume where they
// stopped. Tasks with no delay still run while frames go on.
void OfflineAdService::onApplicationPause(bool paused) { m_paused = paused; }

void OfflineAdService::setNextOutcome(AdOutcome outcome) {
    // These outcomes wait for the next show that gets past the first checks; setting another
    // before then replaces the earlier one.
    if (outcome != AdOutcome::NoFill) {
        m_nextShow = outcome;
        return;
    }
    bool applied = false;
    for (AdKind kind : {AdKind::Interstitial, AdKind::RewardedVideo}) {
        Slot& s = slot(kind);
        if (s.stage == Stage::Ready) {
            s.stage = Stage::Empty;  // the network takes its offer back
            schedule(0.0, [this, kind] {
                if (kind == AdKind::Interstitial) m_events.interstitialLoadFailed.invoke(AdError{kNoFill, "no fill"});
                else m_events.rewardedVideoUnavailable.invoke();
            });
            applied = true;
        } else if (s.stage == Stage::Loading) {
            // The load keeps its delay and fails when that ends.
            s.noFillOnce = true;
            applied = true;
        }
    }
    // Kept for the next interstitial or video load; banner loads do not look at it.
    if (!applied) m_noFillNextLoad = true;
}

void OfflineAdService::setFailure(AdKind kind, AdFailure failure) {
    // Banners have no slot, and slot() would answer with the rewarded video's for this kind, so
    // they must be handled first.
    if (kind == AdKind::Banner) {
        m_bannerFailure = failure;
        return;
    }
    slot(kind).failure = failure;
}

}  // namespace ds
