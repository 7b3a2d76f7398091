/*
 * Runs the remote configuration, messaging and connectivity components against offline services
 * whose results the tests choose. A test sets a service's state, adds the component to a scene
 * object, and runs frames so that the component can start and receive its results. What happened
 * is then read from the log, counted from a mark taken beforehand, or from the page and the time
 * scale. State has to be set before the frame that is meant to notice it.
 */
#include <gtest/gtest.h>

#include "../frontend/FrontendFixture.h"
#include "platform/core/Log.h"
#include "platform/sdk/Network.h"
#include "services/CheckInternet.h"
#include "services/FBCloud.h"
#include "services/Firebase_RemoteConfig.h"

namespace game {
namespace {

using testing::FrontendFixture;

struct ServicesFixture : FrontendFixture {
    ServicesFixture() {
        ds::installRemoteConfig(engine, &config);
        ds::installMessaging(engine, &messages);
    }
    // The engine holds plain pointers to the two services, so they are taken out here, before the
    // members they point to are destroyed. The engine belongs to the base class and outlives both.
    ~ServicesFixture() override {
        ds::installRemoteConfig(engine, nullptr);
        ds::installMessaging(engine, nullptr);
    }
    ds::OfflineRemoteConfig config{engine};
    ds::OfflineMessaging messages;
};

TEST_F(ServicesFixture, RemoteConfigurationReportsEveryOutcome) {
    using O = ds::OfflineRemoteConfig::Outcome;
    // The fetch task and the fetch itself report separately: here the task completes while the
    // last fetch counts as a failure. That is why the row expects both the "completed
    // successfully" line and the throttling line, but no loaded data.
    O throttled;
    throttled.fetchTask = ds::TaskStatus::Completed;
    throttled.fetchStatus = ds::LastFetchStatus::Failure;
    throttled.failureReason = ds::FetchFailureReason::Throttled;
    // A cancelled task leaves the fetch status at pending, so one line is expected from each of
    // the two reports.
    O cancelled;
    cancelled.fetchTask = ds::TaskStatus::Canceled;
    cancelled.fetchStatus = ds::LastFetchStatus::Pending;
    O missing;
    missing.dependencies = ds::DependencyStatus::UnavailableMissing;
    const struct {
        const char* name;
        O outcome;
        bool online;
        std::vector<const char*> lines;
        // Text that must still be missing after all the frames of the row, which shows that the
        // other branch was not taken as well.
        const char* absent;
    } rows[] = {
        {"online", O{}, true,
         {"Fetching data...", "RemoteConfig configured and ready!", "Fetch completed successfully!",
          "Remote data loaded and ready (last fetch time "},
         "Fetch failed"},
        {"no network", O{}, false, {"Fetch encountered an error.", "Fetch failed for unknown reason"}, "Remote data loaded"},
        {"throttled", throttled, true, {"Fetch completed successfully!", "Fetch throttled until "}, "Remote data loaded"},
        {"cancelled and pending", cancelled, true, {"Fetch canceled.", "Latest Fetch call still pending."}, "Remote data loaded"},
        {"dependencies missing", missing, true,
         {"Could not resolve all Firebase dependencies: UnavailableMissing"}, "configured and ready"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The outcome and the reachability are set before the component exists, because it starts
        // fetching as soon as its first frame runs. The mark is taken per row so that lines logged
        // by earlier rows cannot satisfy this one.
        config.setOutcome(row.outcome);
        ds::network(engine).setReachability(row.online ? ds::NetworkReachability::ReachableViaLocalAreaNetwork
                                                : ds::NetworkReachability::NotReachable);
        const auto mark = ds::Log::mark();
        ds::SceneObject& holder = object("RemoteConfig");
        auto& remote = holder.addComponent<Firebase_RemoteConfig>();
        frame();
        // Results arrive on later frames, never in the one that asked.
        EXPECT_FALSE(ds::Log::containsSince(mark, "Fetch completed")) << "not in the starting frame";
        frame(8);
        for (const char* line : row.lines) EXPECT_TRUE(ds::Log::containsSince(mark, line)) << line;
        EXPECT_FALSE(ds::Log::containsSince(mark, row.absent));
        EXPECT_EQ(remote.dependencyStatus, row.outcome.dependencies);
        engine.destroy(holder);
        frame();
    }
    // The service is shared by the whole table, so this is a total: one activation each for
    // "online" and "throttled", the rows whose fetch task completes, and none for the other three.
    EXPECT_EQ(config.activateCount(), 2);  // the two rows whose fetch succeeded
}

TEST_F(ServicesFixture, MessagingSubscribesAndNeverLogsTheToken) {
    const auto mark = ds::Log::mark();
    ds::SceneObject& holder = object("Cloud");
    holder.addComponent<FBCloud>();
    frame(3);
    ASSERT_EQ(messages.subscriptions().size(), 1u);
    EXPECT_EQ(messages.subscriptions().front(), "/Dunestrike");
    EXPECT_TRUE(ds::Log::containsSince(mark, "Received Registration Token: "));
    // The log must show that a token arrived, by its fixed prefix, without containing the token's
    // value.
    EXPECT_FALSE(ds::Log::containsSince(mark, messages.token()));
    messages.simulateMessage("/topics/Dunestrike");
    frame(2);
    EXPECT_TRUE(ds::Log::containsSince(mark, "Received a new message from: /topics/Dunestrike"));
    // A destroyed receiver gets nothing more.
    engine.destroy(holder);
    frame();
    // A new mark, taken once the receiver is gone, limits the search to what the late message
    // could cause.
    const auto after = ds::Log::mark();
    messages.simulateMessage("/topics/late");
    frame(2);
    EXPECT_FALSE(ds::Log::containsSince(after, "late"));
}

TEST_F(ServicesFixture, NoNetworkFreezesTimeBehindThePageUntilItReturns) {
    ds::SceneObject& page = object("checkInternetPage");
    page.setActive(false);
    ds::SceneObject& holder = object("Check");
    holder.addComponent<CheckInternet>().checkInternetPage = page;
    frame();
    ds::network(engine).setReachability(ds::NetworkReachability::NotReachable);
    // A change of reachability shows only after a frame has run, so each change in this test is
    // followed by one before the page and time scale are read.
    frame();
    EXPECT_TRUE(page.activeSelf());
    EXPECT_EQ(engine.time().timeScale(), 0.0f);
    ds::network(engine).setReachability(ds::NetworkReachability::ReachableViaCarrierDataNetwork);
    frame();
    EXPECT_FALSE(page.activeSelf());
    EXPECT_EQ(engine.time().timeScale(), 1.0f);
    // Leaving the scene while frozen gives the time scale back.
    ds::network(engine).setReachability(ds::NetworkReachability::NotReachable);
    frame();
    engine.destroy(holder);
    frame();
    EXPECT_EQ(engine.time().timeScale(), 1.0f);
}

}  // namespace
}  // namespace game
