/*
 * Drives a real game through ScriptRunner and checks both the script language and the game
 * behaviour it reaches. The fixture owns a GameRuntime on an in-memory store; run() executes a
 * text against it and leaves the messages in err. Three results matter: all expectations held,
 * some failed while the script went on, or a script error stopped it. The game outlives a run, so
 * later scripts in a test carry on from the earlier ones unless fresh() is called.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "app/GameRuntime.h"
#include "app/ScriptRunner.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/Camera.h"

namespace app {
namespace {

using testing::HasSubstr;
using testing::Not;

struct ScriptFixture : testing::Test {
    ScriptFixture() { fresh(); }
    /// A new game on an empty in-memory store, before its first frame.
    void fresh() {
        // Destroys the old game before the new one is created, so that two never exist side by
        // side.
        runtime.reset();
        RuntimeOptions options;
        options.dataDir = DUNESTRIKE_DATA_DIR;
        auto created = GameRuntime::create(options);
        EXPECT_TRUE(created.ok()) << created.error().message;
        runtime = std::move(created.value());
    }
    // Clears the output of the previous run but keeps the game. The name test.txt is what the
    // messages put before the line number.
    int run(std::string_view text) {
        out.str({});
        err.str({});
        ScriptRunner runner(*runtime, out, err);
        return runner.runText(text, "test.txt");
    }

    std::unique_ptr<GameRuntime> runtime;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(ScriptFixture, ScriptErrorsStopWithTheirLine) {
    const struct {
        const char* name;
        const char* script;
        const char* message;
    } rows[] = {
        {"unknown command", "frames 1\njump 3\n", "test.txt:2: script error: unknown command 'jump'"},
        {"unknown type", "call Nothing.Here", "unknown type 'Nothing'"},
        {"unknown operation", "load 1\ncall CoinsManager.Steal 5", "CoinsManager has no operation 'Steal'"},
        {"unknown field", "load 1\nexpect field CoinsManager.totalCoinz 0", "CoinsManager has no field 'totalCoinz'"},
        {"field of a missing component", "expect field CoinsManager.nope 0", "CoinsManager has no field 'nope'"},
        {"no component to call", "call CoinsManager.ChangeMoney 5", "no active CoinsManager to call"},
        {"bad argument", "load 1\ncall CoinsManager.ChangeMoney lots", "argument 1: expected an integer"},
        {"unterminated quote", "set A text \"open", "test.txt:1: script error: unterminated quoted value"},
        {"unknown scene", "load 9", "no scene '9' in the build"},
        {"bad pref kind", "set A number 3", "unknown kind 'number'"},
        {"int beyond 32 bits", "set A int 2147483648", "outside the 32-bit int range"},
        {"unknown key", "key Hyper", "unknown key 'Hyper'"},
        {"missing object", "press Nowhere", "no object named 'Nowhere'"},
        {"autopilot outside a race", "load 1\nautopilot on", "no player's car with an autopilot"},
        {"autopilot neither on nor off", "autopilot maybe", "'maybe' is neither on nor off"},
        {"usage", "frames", "usage: frames COUNT"},
        {"clock without a sign", "clock 60", "'60' is not a move in seconds"},
        {"date not a date", "date 2027-02-30 10:00:00", "2027-02-30 10:00:00 is no local time"},
        {"date in the wrong form", "date 28.03.2027 01:59:30", "usage: date YYYY-MM-DD HH:MM:SS"},
        {"unknown time zone", "timezone Mars/Olympus", "'Mars/Olympus' is not a time zone of this system"},
        {"time zone out of the zone folder", "timezone ../../etc/passwd", "is not a time zone of this system"},
        {"unknown ad outcome", "ad next maybe", "'maybe' is not an ad outcome"},
        {"ordered comparison of a text", "load 1\nexpect field CoinsManager.totalCoins >= lots", "compares numbers only"},
        {"not a comparison", "load 1\nuntil CoinsManager.totalCoins ~ 5 1", "'~' is not a comparison"},
        {"bad log count", "expect log some \"x\"", "'some' is not a count of lines"},
        {"empty path step", "press Canvas//Buy", "'Canvas//Buy' is not an object path"},
        {"missing path", "load 1\npress Nowhere/Buy", "no object at 'Nowhere/Buy'"},
        {"tap on no control", "load 1\ntap CarPoint", "object 'CarPoint' has no control to tap"},
        {"focus neither", "focus maybe", "'maybe' is neither lost nor back"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows need a game without a scene: "no component to call", for one, would find a
        // CoinsManager left by an earlier "load 1".
        fresh();
        EXPECT_EQ(run(row.script), ScriptRunner::kScriptError);
        EXPECT_THAT(err.str(), HasSubstr(row.message));
    }
}

TEST_F(ScriptFixture, UnreadableFileIsAScriptError) {
    // run() takes text alone, so a runner is made here to reach runFile.
    ScriptRunner runner(*runtime, out, err);
    EXPECT_EQ(runner.runFile("/nonexistent/script.txt"), ScriptRunner::kScriptError);
    EXPECT_THAT(err.str(), HasSubstr("/nonexistent/script.txt: cannot read the script"));
}

TEST_F(ScriptFixture, FailedExpectationsAreReportedAndTheScriptGoesOn) {
    const int status = run(R"(# a comment, then a blank line

set Name text "Ada Lovelace"
expect pref Name "Ada Lovelace"
expect pref Name Ada
expect nopref Name
set Speed float 0.1
expect pref Speed 0.10001
load 1
expect scene 1
expect scene Shop
expect field CoinsManager.totalCoins 0
)");
    EXPECT_EQ(status, ScriptRunner::kExpectationFailed);
    EXPECT_THAT(err.str(), HasSubstr("test.txt:5: expected pref Name = Ada got \"Ada Lovelace\" (text)"));
    EXPECT_THAT(err.str(), HasSubstr("test.txt:6: expected no pref Name got Ada Lovelace (text)"));
    EXPECT_THAT(err.str(), HasSubstr("test.txt:11: expected scene Shop got \"MainMenu\" (1)"));
    EXPECT_THAT(err.str(), testing::Not(HasSubstr("test.txt:4:")));
    EXPECT_THAT(err.str(), testing::Not(HasSubstr("test.txt:8:")));
    EXPECT_THAT(err.str(), testing::Not(HasSubstr("test.txt:12:")));
}

TEST_F(ScriptFixture, WalletThroughTheScene) {
    // The preferences are set before the scene is loaded, so that CoinsManager starts from them.
    // 1000 plus 234 gives 1234, which must appear in the field, in the store and, after the change
    // of scene, as "1,234" in the shop. The frame after Button_Back gives the return to the menu
    // time to happen.
    EXPECT_EQ(run(R"(
set TotalCoins int 1000
set TotalCredits int -5000
load 1
expect field CoinsManager.totalCoinText "1,000"
expect field CoinsManager.totalCreditText -5000
call CoinsManager.ChangeMoney 234
expect field CoinsManager.totalCoins 1234
expect pref TotalCoins 1234
expect field CoinsManager.showOfferWindow inactive
load Shop
expect field CoinsManager.totalCoinText "1,234"
press Button_Back
frames 1
expect scene 1
)"), ScriptRunner::kAllHeld) << err.str();
}

TEST_F(ScriptFixture, UntilWaitsForTheFieldOrFailsAfterItsTime) {
    // The last number is the longest wait in seconds. Coins stay at 0, so the wait for 5 runs out
    // after 0.5 s; this is a failed expectation, not a script error.
    EXPECT_EQ(run("load 1\nuntil CoinsManager.totalCoins 5 0.5\n"), ScriptRunner::kExpectationFailed);
    EXPECT_THAT(err.str(), HasSubstr("test.txt:2: expected CoinsManager.totalCoins = 5 within 0.5 s got 0"));
    // The component does not exist yet when waiting starts: that is not an error.
    EXPECT_EQ(run("load 0\nuntil CoinsManager.totalCoins 0 1\n"), ScriptRunner::kExpectationFailed);
    // A component that is still missing when the time is up also fails as an expectation, whereas
    // "call" on a missing component is a script error.
    EXPECT_THAT(err.str(), HasSubstr("got no active CoinsManager"));
}

TEST_F(ScriptFixture, DeveloperKeysNeedDeveloperMode) {
    // fresh() does not ask for developer mode, so the key must leave the 5 coins as they are.
    EXPECT_EQ(run("set TotalCoins int 5\nload 1\nkey E\nexpect pref TotalCoins 5\n"), ScriptRunner::kAllHeld)
        << err.str();
}

TEST_F(ScriptFixture, LogAndClockExpectations) {
    const auto before = runtime->engine().clock().now();
    EXPECT_EQ(run("clock +86400\nexpect log \"never written by anyone\"\n"), ScriptRunner::kExpectationFailed);
    // 86400 seconds are 24 hours. Real time passes during the run as well, so the shift is checked
    // as a minimum, not as an exact value.
    EXPECT_GE(runtime->engine().clock().now() - before, std::chrono::hours(24));
    EXPECT_THAT(err.str(), HasSubstr("expected a log line containing \"never written by anyone\" got none"));
}

TEST_F(ScriptFixture, ComparisonsAndLogCountsReportWhatTheyWanted) {
    EXPECT_EQ(run(R"(load Shop
call CoinsManager.ChangeMoney 30
expect field CoinsManager.totalCoins >= 30
expect field CoinsManager.totalCoins <= 30
expect field CoinsManager.totalCoins > 29.5
expect field CoinsManager.totalCoins = 30
until CoinsManager.totalCoins < 31 1
expect field CoinsManager.totalCoins > 30
seconds 1
expect log none "SDK"
expect log 0 "never written"
expect log <1 "never written"
)"), ScriptRunner::kExpectationFailed);
    EXPECT_THAT(err.str(), HasSubstr("test.txt:8: expected CoinsManager.totalCoins > 30 got 30"));
    EXPECT_THAT(err.str(), HasSubstr("test.txt:10: expected no log line containing SDK got 1"));
    EXPECT_THAT(err.str(), Not(HasSubstr("test.txt:11")));
    EXPECT_THAT(err.str(), Not(HasSubstr("test.txt:12")));
}

TEST_F(ScriptFixture, PathsTellApartObjectsThatShareANameAndTapsGoThroughTheHitTest) {
    // The menu's customisation panel is hidden: its BUY is not the car chooser's.
    EXPECT_EQ(run(R"(load 1
expect exists mainMenu/Buy
expect absent customizeMenu/buyButton
expect absent Nowhere
expect exists customizeMenu/buyButton
tap customizeMenu/buyButton
)"), ScriptRunner::kExpectationFailed);
    EXPECT_THAT(err.str(), HasSubstr("test.txt:5: expected customizeMenu/buyButton shown got hidden"));
    EXPECT_THAT(err.str(), HasSubstr("test.txt:6: expected a tap on customizeMenu/buyButton got it is hidden"));

    // The ad card drawn over the shop takes the finger: the tap fails and the shop stays, while a
    // press, which names the control, still works it.
    fresh();
    EXPECT_EQ(run(R"(load Shop
seconds 3
tap Button_CoinsAdClicked
expect exists AdHouseCard
tap Button_Back
frames 2
expect scene Shop
press Button_Back
frames 2
expect scene 1
)"), ScriptRunner::kExpectationFailed);
    EXPECT_THAT(err.str(), HasSubstr("test.txt:5: expected a tap on Button_Back got it is covered by AdHouseCard"));
    EXPECT_THAT(err.str(), Not(HasSubstr("test.txt:7")));
    EXPECT_THAT(err.str(), Not(HasSubstr("test.txt:10")));
}

TEST_F(ScriptFixture, RestartKeepsTheStoreAndTheClockAndReseedsTheRandomGenerator) {
    // Takes the first number of the seeded generator. The same number after the restart shows that
    // the generator began again, however many were drawn in between.
    const std::uint32_t firstDraw = runtime->engine().random().nextU32();
    EXPECT_EQ(run("clock +7200\nset Kept int 7\nload 1\nseconds 2\nrestart\n"), ScriptRunner::kAllHeld) << err.str();
    EXPECT_EQ(runtime->engine().random().nextU32(), firstDraw);
    // The distance of the game's clock from the system's is the shift itself. The upper limit
    // leaves 60 s of room and would catch a restart that applied the 7200 s twice.
    const auto moved = runtime->engine().clock().now() - std::chrono::system_clock::now();
    EXPECT_GE(moved, std::chrono::seconds(7200));
    EXPECT_LT(moved, std::chrono::seconds(7260));
    // A second script on the same runtime: the value set before the restart must still be
    // readable, and the menu must load as usual.
    EXPECT_EQ(run("expect pref Kept 7\nload 1\nexpect field CoinsManager.totalCoins 0\n"),
              ScriptRunner::kAllHeld)
        << err.str();
}

// Saved moments the clock cannot hold, or so far back that the plain difference overflows the
// clock's ticks, are due; a far but representable future still counts down.
TEST_F(ScriptFixture, SavedDatesAtTheClocksLimits) {
    // With 64-bit nanosecond ticks a clock reaches about 292 years to either side of 1970. The
    // years 1500, 2300 and 9999 lie outside. 1700 fits, but its distance from today does not, and
    // 2261 fits in both ways.
    const struct {
        const char* saved;
        bool due;
    } rows[] = {
        {"1500-01-01 00:00:00", true},
        {"1700-06-01 12:00:00", true},
        {"2300-01-01 00:00:00", true},
        {"9999-12-31 23:59:59", true},
        {"2261-01-01 00:00:00", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.saved);
        fresh();
        // For a row that is due, the second placeholder brings in a whole further line that also
        // checks the timer text; otherwise it is the single word "inactive".
        const std::string script = fmt::format(
            "set REWARD int 1\nset SavedDate text \"{}\"\nload 1\nframes 2\n"
            "expect field Daily_Reward.RewardButton {}\n",
            row.saved, row.due ? "active\nexpect field Daily_Reward.txt_timer \"Collect Reward!!\"" : "inactive");
        EXPECT_EQ(run(script), ScriptRunner::kAllHeld) << err.str();
    }
}

TEST_F(ScriptFixture, TheClockCannotBeMovedPastWhatItHolds) {
    // 1e12 seconds fit a 64-bit count of seconds but not one of nanoseconds, which would need
    // 1e21. 1e300 fits no 64-bit integer, so it has to be refused before any conversion.
    for (const char* move : {"+1e12", "+1e300"}) {
        SCOPED_TRACE(move);
        fresh();
        EXPECT_EQ(run(fmt::format("clock {}\n", move)), ScriptRunner::kScriptError);
        EXPECT_THAT(err.str(), HasSubstr("would move the clock outside"));
    }
    // The first visit to the menu at the clock's last year still saves a moment that reads back.
    fresh();
    // Seconds from now to the clock's end, less one hour, so that the time passing during the run
    // does not cross the limit.
    const double toLastYear = std::chrono::duration<double>(ds::DeviceClock::latest() - runtime->engine().clock().now()).count() - 3600.0;
    // The plus sign is required, since "clock" refuses a number without one, and the format prints
    // whole seconds without an exponent.
    EXPECT_EQ(run(fmt::format("clock +{:.0f}\nload 1\nframes 2\nexpect field Daily_Reward.RewardButton inactive\n", toLastYear)),
              ScriptRunner::kAllHeld)
        << err.str();
}

TEST_F(ScriptFixture, TheGarageViewOrbitsZoomsTurnsByItselfAndGlidesToEachPanelsStation) {
    // A given name lets the title lead straight to the garage, as for a returning player.
    ASSERT_EQ(run("set Create_Name int 1\nload 1\npress TapToStart\nseconds 2\n"), ScriptRunner::kAllHeld) << err.str();
    ds::Engine& engine = runtime->engine();
    // Both pointers are used again through the zoom and touch checks, so the scripts in between
    // must not load another scene.
    const ds::Camera* camera = ds::Camera::main(engine);
    const ds::SceneObject* centre = engine.findActiveObject("CameraTarget");
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(centre, nullptr);
    // Reads the position anew at each call, so the same lambda serves before and after a movement.
    const auto eye = [&] { return camera->transform().position(); };
    const auto distance = [&] { return glm::distance(eye(), centre->transform().position()); };
    // The distance before any zoom; the limits below are fractions of it.
    const float rest = distance();

    // A drag turns the drawing camera around the car at the same distance.
    ds::Vec3 before = eye();
    ASSERT_EQ(run("mouse left 20 0 20\nframes 30\n"), ScriptRunner::kAllHeld) << err.str();
    // Moving by more than 1 while the distance stays within 0.05 means a turn around the car, not
    // a slide or a zoom.
    EXPECT_GT(glm::distance(eye(), before), 1.0f);
    EXPECT_NEAR(distance(), rest, 0.05f);
    // The wheel zooms in, never past the near limit.
    ASSERT_EQ(run("wheel 2\nframes 60\n"), ScriptRunner::kAllHeld) << err.str();
    EXPECT_LT(distance(), rest * 0.9f);
    ASSERT_EQ(run("wheel 40\nframes 120\n"), ScriptRunner::kAllHeld) << err.str();
    // The near limit is 0.6 of the resting distance: from 5 units the camera would stop at 3,
    // however far the wheel is turned.
    EXPECT_NEAR(distance(), rest * 0.6f, 0.05f);
    // Left alone, it turns by itself.
    before = eye();
    // No input is queued in these six seconds, so any movement is the camera's own.
    ASSERT_EQ(run("seconds 6\n"), ScriptRunner::kAllHeld) << err.str();
    EXPECT_GT(glm::distance(eye(), before), 0.05f);
    // A finger on the car (clear of the car arrows, whose drags are theirs) takes over: the touch
    // rig turns the same camera.
    before = eye();
    // The touch is fed to the input directly, one phase per frame, so that the game sees it begin,
    // move and end in separate frames. The id 0 marks it as the same finger throughout.
    runtime->input().queueTouch(0, ds::TouchPhase::Began, {600.0f, 250.0f});
    runtime->runFrame();
    // Ten steps of 20 pixels take the finger from 600 to 800, the point where it is lifted below.
    for (int i = 1; i <= 10; ++i) {
        runtime->input().queueTouch(0, ds::TouchPhase::Moved, {600.0f + 20.0f * static_cast<float>(i), 250.0f});
        runtime->runFrame();
    }
    runtime->input().queueTouch(0, ds::TouchPhase::Ended, {800.0f, 250.0f});
    runtime->runFrame();
    EXPECT_GT(glm::distance(eye(), before), 0.5f);

    // The rims tab glides the camera to the wheels' station, where the orbit takes over again.
    ASSERT_EQ(run("press Customize\npress rimsButton\nexpect field Garage_Camera.changeCam true\n"
                  "until Garage_Camera.changeCam false 5\n"),
              ScriptRunner::kAllHeld)
        << err.str();
    const ds::SceneObject* wheels = engine.findActiveObject("CamPoint1");
    ASSERT_NE(wheels, nullptr);
    EXPECT_LT(glm::distance(eye(), wheels->transform().position()), 0.05f);
    // Going back glides to CamPoint0. Waiting for changeCam first is needed here too, since the
    // camera is still on its way until then.
    EXPECT_EQ(run("press Button_BackClicked\nuntil Garage_Camera.changeCam false 5\n"), ScriptRunner::kAllHeld);
    const ds::SceneObject* whole = engine.findActiveObject("CamPoint0");
    EXPECT_LT(glm::distance(eye(), whole->transform().position()), 0.05f);
}

}  // namespace
}  // namespace app
