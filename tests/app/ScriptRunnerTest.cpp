#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/GameRuntime.h"
#include "app/ScriptRunner.h"
#include "platform/prefs/PrefStore.h"

namespace app {
namespace {

using testing::HasSubstr;
using testing::Not;

struct ScriptFixture : testing::Test {
    ScriptFixture() { fresh(); }
    /// A new game on an empty in-memory store, before its first frame.
    void fresh() {
        runtime.reset();
        RuntimeOptions options;
        options.dataDir = DUNESTRIKE_DATA_DIR;
        auto created = GameRuntime::create(options);
        EXPECT_TRUE(created.ok()) << created.error().message;
        runtime = std::move(created.value());
    }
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
        fresh();
        EXPECT_EQ(run(row.script), ScriptRunner::kScriptError);
        EXPECT_THAT(err.str(), HasSubstr(row.message));
    }
}

TEST_F(ScriptFixture, UnreadableFileIsAScriptError) {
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
    EXPECT_EQ(run("load 1\nuntil CoinsManager.totalCoins 5 0.5\n"), ScriptRunner::kExpectationFailed);
    EXPECT_THAT(err.str(), HasSubstr("test.txt:2: expected CoinsManager.totalCoins = 5 within 0.5 s got 0"));
    // The component does not exist yet when waiting starts: that is not an error.
    EXPECT_EQ(run("load 0\nuntil CoinsManager.totalCoins 0 1\n"), ScriptRunner::kExpectationFailed);
    EXPECT_THAT(err.str(), HasSubstr("got no active CoinsManager"));
}

TEST_F(ScriptFixture, DeveloperKeysNeedDeveloperMode) {
    EXPECT_EQ(run("set TotalCoins int 5\nload 1\nkey E\nexpect pref TotalCoins 5\n"), ScriptRunner::kAllHeld)
        << err.str();
}

TEST_F(ScriptFixture, LogAndClockExpectations) {
    const auto before = runtime->engine().clock().now();
    EXPECT_EQ(run("clock +86400\nexpect log \"never written by anyone\"\n"), ScriptRunner::kExpectationFailed);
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
    const std::uint32_t firstDraw = runtime->engine().random().nextU32();
    EXPECT_EQ(run("clock +7200\nset Kept int 7\nload 1\nseconds 2\nrestart\n"), ScriptRunner::kAllHeld) << err.str();
    EXPECT_EQ(runtime->engine().random().nextU32(), firstDraw);
    const auto moved = runtime->engine().clock().now() - std::chrono::system_clock::now();
    EXPECT_GE(moved, std::chrono::seconds(7200));
    EXPECT_LT(moved, std::chrono::seconds(7260));
    EXPECT_EQ(run("expect pref Kept 7\nload 1\nexpect field CoinsManager.totalCoins 0\n"),
              ScriptRunner::kAllHeld)
        << err.str();
}

}  // namespace
}  // namespace app
