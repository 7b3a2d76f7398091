/*
 * Runs the offline ad service through its whole cycle of init, load, show and close, with engine
 * frames as its clock. The service is added to the engine as a system and draws through a card
 * view; its events are recorded by name and frame, so tests can check both order and delay.
 * Requests are made directly on the service, but their events arrive in later frames, which is why
 * nearly every test runs some frames before it looks at the log. Further tests cover bound event
 * handlers and the per-engine lookup of the service.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/sdk/OfflineAdService.h"
#include "platform/widgets/AdCardView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "tests/FrameStep.h"

namespace ds {
namespace {

/// Records which events arrived, in order, and in which frame.
struct EventLog {
    // Parallel to frames: the same index in both describes one event.
    std::vector<std::string> names;
    std::vector<std::uint64_t> frames;
    // Counts payouts on their own; in the fixture a reward also appears in names as "rewarded".
    int rewards = 0;
};

/// An engine with the offline service as its system and every event recorded.
struct AdFixture : testing::Test {
    AdFixture() {
        // The tests' run times are chosen around these values: init at 0.1 s, a fill 0.2 s after
        // it, and a show that may close after 1 s.
        settings.initSeconds = 0.1;
        settings.fillDelaySeconds = 0.2;
        settings.closeAfterSeconds = 1.0;
        service.setSettings(settings);
        service.setDrawer(&cards);
        engine.addSystem(service);
        AdEvents& e = service.events();
        record(e.initializationCompleted, "init");
        record(e.interstitialReady, "interstitialReady");
        record(e.interstitialOpened, "interstitialOpened");
        record(e.interstitialShowSucceeded, "interstitialShowSucceeded");
        record(e.interstitialClosed, "interstitialClosed");
        record(e.interstitialClicked, "interstitialClicked");
        record(e.rewardedVideoAvailable, "rewardedAvailable");
        record(e.rewardedVideoUnavailable, "rewardedUnavailable");
        record(e.rewardedVideoOpened, "rewardedOpened");
        record(e.rewardedVideoClosed, "rewardedClosed");
        record(e.bannerLoaded, "bannerLoaded");
        // These events carry an argument, so they cannot go through record(), which takes events
        // without one. The payload is ignored and just the arrival is noted.
        e.interstitialLoadFailed.addListener([this](const AdError&) { note("interstitialLoadFailed"); });
        e.interstitialShowFailed.addListener([this](const AdError&) { note("interstitialShowFailed"); });
        e.rewardedVideoShowFailed.addListener([this](const AdError&) { note("rewardedShowFailed"); });
        e.bannerLoadFailed.addListener([this](const AdError&) { note("bannerLoadFailed"); });
        e.rewardedVideoRewarded.addListener([this](const AdReward&) {
            note("rewarded");
            ++log.rewards;
        });
    }
    void record(ServiceEvent<>& event, std::string name) {
        // The name is captured by copy because the listener outlives this call.
        event.addListener([this, name] { note(name); });
    }
    void note(const std::string& name) {
        log.names.push_back(name);
        log.frames.push_back(engine.time().frameCount());
    }
    void runFor(double seconds) {
        // Rounds up to whole frames, so it may run slightly longer than asked. The small slack
        // keeps rounding errors in the summed time from adding one more frame.
        for (double t = 0.0; t < seconds - 1e-9; t += kFrame) engine.runFrame(kFrame);
    }
    bool seen(const std::string& name) const {
        return std::find(log.names.begin(), log.names.end(), name) != log.names.end();
    }
    /// Init, then a load of `kind`, run until it filled.
    void readyOne(AdKind kind) {
        service.init("5f9e2c36a");
        if (kind == AdKind::Interstitial) service.loadInterstitial();
        else service.loadRewardedVideo();
        // Half a second covers 0.1 s of init and 0.2 s of fill, 0.3 s in all, with room for
        // rounding to frames.
        runFor(0.5);
    }

    OfflineAdSettings settings;
    // The card view and the service are built on the engine, so it is declared before them and
    // destroyed after them.
    Engine engine;
    AdCardView cards{engine};
    OfflineAdService service{engine};
    EventLog log;
};

TEST_F(AdFixture, InitAndLoadsCompleteLaterNeverInsideTheCall) {
    service.init("5f9e2c36a");
    service.loadInterstitial();  // before init has completed: fills once it has
    service.loadRewardedVideo();
    // Three requests have been made and no frame has run, so not a single event may have arrived.
    EXPECT_TRUE(log.names.empty());
    EXPECT_FALSE(service.isInterstitialReady());

    engine.runFrame(kFrame);
    EXPECT_TRUE(log.names.empty());  // 0.1 s have not passed
    runFor(0.1);
    ASSERT_EQ(log.names, std::vector<std::string>{"init"});
    EXPECT_FALSE(service.isInterstitialReady());  // the fill delay starts at init
    // Passes the 0.2 s fill delay for both waiting loads, which then report in the order they were
    // requested.
    runFor(0.25);
    EXPECT_TRUE(service.isInterstitialReady());
    EXPECT_TRUE(service.isRewardedVideoAvailable());
    EXPECT_EQ(log.names, (std::vector<std::string>{"init", "interstitialReady", "rewardedAvailable"}));

    // Even with no delay at all, an event waits for the next frame.
    settings.fillDelaySeconds = 0.0;
    service.setSettings(settings);
    const std::uint64_t frame = engine.time().frameCount();
    service.loadInterstitial();  // already loaded: reported again, later
    // Still the three events from before: the repeated load has not reported inside the call, even
    // with a delay of zero.
    EXPECT_EQ(log.names.size(), 3u);
    engine.runFrame(kFrame);
    EXPECT_EQ(log.names.back(), "interstitialReady");
    EXPECT_GT(log.frames.back(), frame);
    // Init happens once per process.
    service.init("5f9e2c36a");
    runFor(0.5);
    EXPECT_EQ(std::count(log.names.begin(), log.names.end(), "init"), 1);
}

TEST_F(AdFixture, RewardedVideoPaysOnlyWhenItRanToItsEnd) {
    readyOne(AdKind::RewardedVideo);
    // Drops the events of init and load, so the list checked below starts with the show.
    log = {};
    service.showRewardedVideo();
    SceneObject* panel = cards.panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->name(), AdCardView::kPanelName);
    ASSERT_NE(panel->getComponent<Canvas>(), nullptr);
    // The flag changes within the show call. The matching "rewardedUnavailable" event is checked
    // later, in the log.
    EXPECT_FALSE(service.isRewardedVideoAvailable());
    ASSERT_NE(cards.closeButton(), nullptr);
    EXPECT_FALSE(cards.closeButton()->interactable);

    // Stops at 0.9 of the 1 s the video needs, where no reward may have been paid and the panel
    // must still be up.
    runFor(0.9);
    EXPECT_EQ(log.rewards, 0);
    EXPECT_NE(cards.panel(), nullptr);
    runFor(0.2);  // past 1 s: closes by itself, as headless runs have no player to press close
    EXPECT_EQ(cards.panel(), nullptr);
    // The panel goes first and its events follow in a later frame, so a few more frames are needed
    // before the log is complete.
    runFor(0.1);
    EXPECT_EQ(log.rewards, 1);
    // The reward comes before the close, so a handler that acts on the close finds the reward
    // already paid.
    EXPECT_EQ(log.names, (std::vector<std::string>{"rewardedOpened", "rewardedUnavailable", "rewarded",
                                                   "rewardedClosed"}));
    runFor(2.0);
    EXPECT_EQ(log.rewards, 1);
    EXPECT_FALSE(service.isRewardedVideoAvailable());  // nothing reloads on its own
}

TEST_F(AdFixture, ThePlayerClosesOnlyOnceTheCloseButtonWorks) {
    // Reaching the close time now just makes the button usable; the panel stays until it is
    // pressed.
    settings.closesByItself = false;
    service.setSettings(settings);
    readyOne(AdKind::RewardedVideo);
    service.showRewardedVideo();
    Button* close = cards.closeButton();
    ASSERT_NE(close, nullptr);
    close->press();  // not interactable yet: ignored
    // Half of the 1 s close time. Had the early press been remembered, it could show here as a
    // missing panel.
    runFor(0.5);
    EXPECT_NE(cards.panel(), nullptr);
    // Brings the total to 1.5 s, past the point where the button starts to work.
    runFor(1.0);
    EXPECT_TRUE(close->interactable);
    EXPECT_NE(cards.panel(), nullptr);  // waits for the player
    close->press();
    // No frame has run since the press: the panel goes at once, while its reward waits for the
    // next frame.
    EXPECT_EQ(cards.panel(), nullptr);
    EXPECT_EQ(log.rewards, 0);  // the event comes in a later frame
    engine.runFrame(kFrame);
    EXPECT_EQ(log.rewards, 1);
}

TEST_F(AdFixture, ConfiguredFailuresAndCutShortShowsPayNothing) {
    const struct {
        const char* name;
        AdKind kind;
        AdFailure failure;
        bool cutShort;  // the panel goes with a scene load while showing
        std::vector<std::string> expected;
    } rows[] = {
        {"interstitial no fill", AdKind::Interstitial, AdFailure::NoFill, false, {"interstitialLoadFailed"}},
        {"rewarded no fill", AdKind::RewardedVideo, AdFailure::NoFill, false, {"rewardedUnavailable"}},
        {"interstitial show failed", AdKind::Interstitial, AdFailure::ShowFailed, false,
         {"interstitialReady", "interstitialShowFailed"}},
        {"rewarded show failed", AdKind::RewardedVideo, AdFailure::ShowFailed, false,
         {"rewardedAvailable", "rewardedShowFailed"}},
        {"rewarded cut short", AdKind::RewardedVideo, AdFailure::None, true,
         {"rewardedAvailable", "rewardedOpened", "rewardedUnavailable", "rewardedClosed"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Init counts once per service and a configured failure stays set, so sharing one service
        // would let a row affect the next.
        Engine engine2;  // a fresh SDK per row
        OfflineAdService sdk(engine2, settings);
        AdCardView rowCards(engine2);
        sdk.setDrawer(&rowCards);
        engine2.addSystem(sdk);
        std::vector<std::string> names;
        int rewards = 0;
        AdEvents& e = sdk.events();
        e.interstitialReady.addListener([&] { names.push_back("interstitialReady"); });
        e.interstitialLoadFailed.addListener([&](const AdError&) { names.push_back("interstitialLoadFailed"); });
        e.interstitialShowFailed.addListener([&](const AdError&) { names.push_back("interstitialShowFailed"); });
        e.rewardedVideoAvailable.addListener([&] { names.push_back("rewardedAvailable"); });
        e.rewardedVideoUnavailable.addListener([&] { names.push_back("rewardedUnavailable"); });
        e.rewardedVideoShowFailed.addListener([&](const AdError&) { names.push_back("rewardedShowFailed"); });
        e.rewardedVideoOpened.addListener([&] { names.push_back("rewardedOpened"); });
        e.rewardedVideoClosed.addListener([&] { names.push_back("rewardedClosed"); });
        // Kept out of names, so a reward paid by mistake shows in the count below and not in the
        // list of events.
        e.rewardedVideoRewarded.addListener([&](const AdReward&) { ++rewards; });
        // Does for this row's engine what runFor() does for the fixture's, which these tests leave
        // standing still.
        auto run = [&](double seconds) {
            for (double t = 0.0; t < seconds; t += kFrame) engine2.runFrame(kFrame);
        };

        // Set before the load, because NoFill has to act when the load completes. It applies to
        // the given kind of ad.
        sdk.setFailure(row.kind, row.failure);
        sdk.init("5f9e2c36a");
        if (row.kind == AdKind::Interstitial) sdk.loadInterstitial();
        else sdk.loadRewardedVideo();
        run(0.5);
        const bool ready = row.kind == AdKind::Interstitial ? sdk.isInterstitialReady() : sdk.isRewardedVideoAvailable();
        // ShowFailed still fills normally and goes wrong only at the show, so NoFill is the one
        // case that leaves nothing ready.
        EXPECT_EQ(ready, row.failure != AdFailure::NoFill);
        if (ready) {
            if (row.kind == AdKind::Interstitial) sdk.showInterstitial();
            else sdk.showRewardedVideo();
            if (row.cutShort) {
                ASSERT_NE(rowCards.panel(), nullptr);
                // Takes the panel away underneath the running show. The service has to notice that
                // and report the close without a reward.
                engine2.destroy(*rowCards.panel());
            }
            // Twice the 1 s close time, so a reward that came late would still be caught.
            run(2.0);
        }
        EXPECT_EQ(rewards, 0);
        EXPECT_EQ(names, row.expected);
        EXPECT_EQ(rowCards.panel(), nullptr);
    }
}

TEST_F(AdFixture, ABadKeyKeepsAdsOffAndLoadsFail) {
    const std::uint64_t mark = Log::mark();
    // The line break in the key tests the log output too: it must appear as a backslash and an n,
    // so one message stays on one line.
    service.init("NOT-A-KEY\n");
    service.loadInterstitial();
    runFor(0.5);
    EXPECT_TRUE(Log::containsSince(mark, "is not 9 lower-case hexadecimal characters"));
    EXPECT_TRUE(Log::containsSince(mark, "\"NOT-A-KEY\\n\""));  // quoted and escaped, one line
    EXPECT_FALSE(service.initialized());
    // The load fails instead of waiting for an init that never completes, and no "init" event is
    // sent.
    EXPECT_EQ(log.names, std::vector<std::string>{"interstitialLoadFailed"});
}

TEST_F(AdFixture, PausedApplicationHoldsTheTimers) {
    service.init("5f9e2c36a");
    service.onApplicationPause(true);
    // Ten times the init delay, yet nothing may fire while paused.
    runFor(1.0);
    EXPECT_TRUE(log.names.empty());
    service.onApplicationPause(false);
    runFor(0.2);
    // Init completes after the pause from running time alone. No load was requested, so it is the
    // only event.
    EXPECT_EQ(log.names, std::vector<std::string>{"init"});
}

TEST_F(AdFixture, ShowWithoutAnAdOrOverAnotherFailsLater) {
    // Asked for before init and without a load; even this plain refusal is reported through an
    // event in the next frame.
    service.showInterstitial();
    EXPECT_TRUE(log.names.empty());
    engine.runFrame(kFrame);
    EXPECT_EQ(log.names, std::vector<std::string>{"interstitialShowFailed"});

    readyOne(AdKind::Interstitial);
    service.loadRewardedVideo();
    // Init is already done, so this only has to pass the video's 0.2 s fill delay. Both kinds are
    // then ready at the same time.
    runFor(0.3);
    service.showInterstitial();
    service.showRewardedVideo();  // one full-screen ad at a time
    engine.runFrame(kFrame);
    EXPECT_TRUE(seen("rewardedShowFailed"));
    EXPECT_TRUE(service.isRewardedVideoAvailable());  // a refused show keeps the video
}

TEST_F(AdFixture, BannerLoadsAtTheBottomAndGoes) {
    service.init("5f9e2c36a");
    service.loadBanner(BannerSize::Banner, BannerPosition::Bottom);
    runFor(0.5);
    ASSERT_NE(cards.banner(), nullptr);
    EXPECT_TRUE(seen("bannerLoaded"));
    service.destroyBanner();
    // Checked without running a frame: destroying the banner takes effect within the call.
    EXPECT_EQ(cards.banner(), nullptr);

    // A destroy before the fill cancels the pending banner.
    service.loadBanner(BannerSize::Banner, BannerPosition::Bottom);
    service.destroyBanner();
    // Longer than the 0.2 s fill delay, so a load that was still pending would have shown its
    // banner and raised the count to two.
    runFor(0.5);
    EXPECT_EQ(cards.banner(), nullptr);
    EXPECT_EQ(std::count(log.names.begin(), log.names.end(), "bannerLoaded"), 1);
}

/// A component that counts the events it is bound to.
class Counter : public Component {
    DS_COMPONENT(Counter)
public:
    void hit() { ++hits; }
    int hits = 0;
};
DS_DEFINE_COMPONENT(Counter, Component)

TEST(ServiceEventTest, BoundHandlersGoWithTheirComponent) {
    Engine engine;
    ServiceEvent<> event;
    Counter& counter = engine.createObject("A").addComponent<Counter>();
    // Bound through a Ref, not a plain pointer, so the event can tell when the component is gone
    // and skip it.
    event.bind(Ref<Counter>(counter), &Counter::hit);
    event.bind(Ref<Counter>(counter), &Counter::hit);  // twice: called twice
    event.invoke();
    EXPECT_EQ(counter.hits, 2);

    engine.destroy(counter.object());
    event.invoke();  // marked for destruction: skipped
    EXPECT_EQ(counter.hits, 2);
    // Lets the destruction finish, so the next bind meets handlers whose component no longer
    // exists.
    engine.runFrame(kFrame);
    // A new registration drops the dead ones, so scene after scene the list does not grow.
    Counter& next = engine.createObject("B").addComponent<Counter>();
    event.bind(Ref<Counter>(next), &Counter::hit);
    // One, not three: both handlers bound to the first counter were removed when this one was
    // added.
    EXPECT_EQ(event.listenerCount(), 1u);
    event.invoke();
    EXPECT_EQ(next.hits, 1);
}

TEST_F(AdFixture, WithNoDrawerAShowFailsAndUsesTheAdUp) {
    service.setDrawer(nullptr);
    // Loading needs no drawer, so the video fills as usual and the failure comes from the show
    // alone.
    readyOne(AdKind::RewardedVideo);
    service.showRewardedVideo();
    runFor(0.1);
    EXPECT_TRUE(seen("rewardedShowFailed"));
    EXPECT_FALSE(seen("rewardedOpened"));
    // The ad is spent here, unlike a show refused because another ad is on screen, which keeps it.
    EXPECT_FALSE(service.isRewardedVideoAvailable());
    EXPECT_FALSE(service.showing());
}

TEST(AdServiceTest, NoInstalledServiceMeansNoAds) {
    Engine engine;
    Engine other;
    // With nothing installed the lookup still returns a usable object that has no ads and ignores
    // shows, so callers need no null check.
    EXPECT_FALSE(adService(engine).isInterstitialReady());
    adService(engine).showRewardedVideo();  // harmless
    OfflineAdService service(engine);
    installAdService(engine, &service);
    EXPECT_EQ(&adService(engine), &service);
    EXPECT_NE(&adService(other), &service);  // installed for one engine only
    // Removed while the service still exists, so the engine is not left pointing at a destroyed
    // object.
    installAdService(engine, nullptr);
    EXPECT_FALSE(adService(engine).isRewardedVideoAvailable());
}

}  // namespace
}  // namespace ds
