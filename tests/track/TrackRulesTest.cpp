/*
 * Drives the finish line, lap line, boost pick-ups, obstacle counters and speedometer through
 * their trigger and collision hooks, called by hand instead of through a physics step. FinishWorld
 * builds a race with a chosen number of rivals and result rows, then moves a trigger box from one
 * side of the line to the other and sets the race clock in between. The finish tests then compare
 * whole result rows, wallet totals and saved keys. ObstacleFixture does the same for obstacles and
 * destroy targets, checking a counter and the last floating message.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/Component.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/core/Log.h"
#include "platform/sdk/OfflineAdService.h"
#include "platform/widgets/FloatingText.h"
#include "services/Ads_Manager.h"
#include "tests/race/RaceFixture.h"
#include "track/Checking_CAR.h"
#include "track/Destroy_Checking.h"
#include "track/LapTrigger.h"
#include "track/Obstacle_Check.h"
#include "track/SpeedBooster.h"

namespace game::testing {
namespace {

/// A collider with a tag, standing in for the other side of a contact.
ds::Collider& tagged(ds::Engine& engine, const std::string& tag, ds::SceneObject* parent = nullptr) {
    // The tag doubles as the object's name, so a rival's trigger is called AI_TRIGGER while its
    // parent is called Rival0. The result rows show Rival0, which proves that the line works from
    // the car and not from the trigger it was handed.
    ds::SceneObject& object = engine.createObject(tag, parent);
    object.setTag(tag);
    auto& box = object.addComponent<ds::BoxCollider>();
    box.isTrigger = true;
    return box;
}

/// A race level with `rivals` computer cars and `rows` race result rows; the player is "Ace".
struct FinishWorld : RaceWorld {
    // Replaces the level's own rivals and rows with exactly the requested numbers, so a test can
    // have more cars than rows. Call it before cross, pass or row, because those use the line and
    // rows that it sets up.
    void race(int rivals, int rows, int map = 0, int track = 5) {
        store->setString("USER_NAME", "Ace");
        build(map, track);
        // Racing: the objective steps have run, and made their rows, before anyone crosses.
        manager->EnableControlPanel();
        frames(1);
        manager->AICars.clear();
        for (int i = 0; i < rivals; ++i) {
            ds::SceneObject& car = engine.createObject("Rival" + std::to_string(i));
            ds::Collider& trigger = tagged(engine, "AI_TRIGGER", &car);
            // The flag sits on the trigger, a child of the car, and the finish line finds it by
            // searching down from the car.
            trigger.object().addComponent<Checking_CAR>();
            manager->AICars.emplace_back(car);
            aiTriggers.push_back(&trigger);
        }
        manager->LC_AI_List.clear();
        for (int i = 0; i < rows; ++i) {
            manager->LC_AI_List.emplace_back(
                engine.instantiate(*manager->levelComplete_AIPrefab.target).getComponent<Level_Objective_AI>());
        }
        playerTrigger = &tagged(engine, "CAR_TRIGGER");
        line = manager->finishLine.get();
    }
    /// Drives `who` through the line: into it from behind, out of it ahead.
    void cross(ds::Collider& who, float atClock) {
        pass(who, -3.0f, 3.0f, atClock);
    }
    /// Into the line at `from` metres along its forward axis, out of it at `to`.
    void pass(ds::Collider& who, float from, float to, float atClock) {
        // Positions are measured along the line's own forward axis, so the tests hold however the
        // level has turned the line.
        const ds::Vec3 forward = line->transform().rotation() * ds::kForward;
        who.transform().setPosition(line->transform().position() + forward * from);
        ds::HookDispatch::triggerEnter(*line, who);
        // The clock is set before the exit hook because the line reads the time on the way out,
        // not on the way in.
        manager->finishTime = atClock;
        who.transform().setPosition(line->transform().position() + forward * to);
        ds::HookDispatch::triggerExit(*line, who);
    }
    // The texts of one result row as place, name, time, coins and credits. The index counts from
    // 0, so row(0) is first place.
    std::vector<std::string> row(std::size_t i) const {
        const Level_Objective_AI& r = *manager->LC_AI_List[i];
        return {r.position->text, r.playerName->text, r.timerText->text, r.coinRewardText->text, r.creditRewardText->text};
    }

    // These point at objects made in the engine and are not owned here. They stay null or empty
    // until race has run, except where a test sets the line itself.
    CarFinishLine* line = nullptr;
    ds::Collider* playerTrigger = nullptr;
    std::vector<ds::Collider*> aiTriggers;
};

// The world is kept apart from the gtest base so that a test can also build several worlds as
// plain locals.
struct FinishFixture : ::testing::Test, FinishWorld {};

using Row = std::vector<std::string>;

// At 65.8 s the clock text drops the fraction and reads 01:05. The three rivals still driving are
// placed 3, 5 and 10 s behind, at 68.8, 70.8 and 75.8 s, which gives 01:08, 01:10 and 01:15.
TEST_F(FinishFixture, AWinnerIsPaidAndTheRestAreEstimatedBehind) {
    race(3, 4);
    cross(*playerTrigger, 65.8f);
    EXPECT_EQ(row(0), (Row{"1", "Ace", "01:05", "4000", "100"}));
    EXPECT_EQ(row(1), (Row{"2", "Rival0", "01:08", "300", "20"}));
    EXPECT_EQ(row(2), (Row{"3", "Rival1", "01:10", "300", "20"}));
    EXPECT_EQ(row(3), (Row{"4", "Rival2", "01:15", "300", "20"}));
    EXPECT_EQ(wallet->totalCoins, 4000);
    EXPECT_EQ(wallet->totalCredits, 100);
    // The race was level 5, so the key is for level 6, and finishing level 5 also marks the map
    // after map 0.
    EXPECT_EQ(store->getInt("0LEVEL6"), 3);
    EXPECT_EQ(store->getInt("MAP1"), 3);
    EXPECT_EQ(line->carPosition, 1);
}

// The line needs an entry from behind and an exit ahead in the same pass. Each of the first three
// passes lacks one half: Rival0 and the player enter already ahead of the line, and Rival1 leaves
// on the side it came from.
TEST_F(FinishFixture, OnlyACarDrivenThroughTheLineFromBehindCrossesIt) {
    race(2, 3);
    pass(*aiTriggers[0], 3.0f, 3.5f, 2.0f);   // rolled back into it from the grid, then drove on
    pass(*aiTriggers[1], -3.0f, -3.5f, 3.0f); // nosed in from behind and backed out
    pass(*playerTrigger, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(line->finishingTime("Rival0"), nullptr);
    EXPECT_EQ(line->finishingTime("Rival1"), nullptr);
    EXPECT_EQ(line->finishingTime("Ace"), nullptr);
    EXPECT_FALSE(line->isGameFinished);
    // Backing out forgot the earlier entry but does not bar the car, so a proper pass afterwards
    // still counts and takes first place.
    cross(*aiTriggers[1], 60.0f);
    cross(*playerTrigger, 61.0f);
    EXPECT_EQ(row(0), (Row{"1", "Rival1", "01:00", "300", "20"}));
    EXPECT_EQ(line->carPosition, 2);
}

// Third place is first written as an unpaid 300 and 20 row and then overwritten with the paid 1000
// and 0, so the wallet must end at 1000 and not at 1300.
TEST_F(FinishFixture, ThirdPlaceIsPaidButUnlocksNothing) {
    race(2, 3);
    cross(*aiTriggers[0], 50.0f);
    cross(*aiTriggers[1], 55.0f);
    cross(*playerTrigger, 60.0f);
    EXPECT_EQ(row(0), (Row{"1", "Rival0", "00:50", "300", "20"}));
    EXPECT_EQ(row(1), (Row{"2", "Rival1", "00:55", "300", "20"}));
    EXPECT_EQ(row(2), (Row{"3", "Ace", "01:00", "1000", "0"}));
    EXPECT_EQ(wallet->totalCoins, 1000);
    EXPECT_FALSE(store->hasKey("0LEVEL6"));
    EXPECT_TRUE(aiTriggers[0]->object().getComponent<Checking_CAR>()->finished);
}

// The shared name must not merge the two cars. The rival's time is stored under Rival0 first, and
// the player's crossing still adds an entry of its own, ranks second and is paid for that.
TEST_F(FinishFixture, APlayerNamedLikeARivalIsTheCarWithThePlayersTrigger) {
    race(2, 3);
    store->setString("USER_NAME", "Rival0");
    cross(*aiTriggers[0], 50.0f);  // the rival of that name wins: nothing is the player's
    EXPECT_EQ(row(0), (Row{"1", "Rival0", "00:50", "300", "20"}));
    EXPECT_EQ(wallet->totalCoins, 0);
    EXPECT_FALSE(line->isGameFinished);
    EXPECT_FALSE(store->hasKey("0LEVEL6"));
    cross(*playerTrigger, 60.0f);
    EXPECT_EQ(row(1), (Row{"2", "Rival0", "01:00", "2000", "50"}));
    // Rival1 is the sole car left to estimate: third place is 5 s behind 60 s, so 01:05. Rival0 is
    // skipped because it already has a time.
    EXPECT_EQ(row(2), (Row{"3", "Rival1", "01:05", "100", "10"}));
    EXPECT_EQ(line->carPosition, 2);
    EXPECT_EQ(wallet->totalCoins, 2000);
}

TEST_F(FinishFixture, AnInterstitialIsAskedForOnlyWhenThePlayersRaceIsOver) {
    ds::OfflineAdService sdk{engine};  // never started: every ask is logged as not ready
    ds::installAdService(engine, &sdk);
    race(2, 3);
    // Handed over directly, since the line looks for its ad manager just once, in onStart.
    line->admanager = engine.createObject("Ads").addComponent<Ads_Manager>();
    const auto asks = [](std::uint64_t since) {
        int count = 0;
        for (const ds::Log::Line& l : ds::Log::linesSince(since)) count += l.text == "Interstital Not ready" ? 1 : 0;
        return count;
    };
    // Counting starts from this mark, so log lines written while the race was being built are left
    // out.
    const std::uint64_t mark = ds::Log::mark();
    cross(*aiTriggers[0], 50.0f);  // the player still racing
    EXPECT_EQ(asks(mark), 0);
    cross(*playerTrigger, 60.0f);
    EXPECT_EQ(asks(mark), 1);
    cross(*aiTriggers[1], 70.0f);
    EXPECT_EQ(asks(mark), 1);
    // The service is a local that is destroyed before the fixture's engine, so it is taken out
    // while both still exist.
    ds::installAdService(engine, nullptr);
}

TEST_F(FinishFixture, OnlyAWinOpensTheNextLevelAndOffersIt) {
    const struct {
        int rivalsAhead;
        bool opens;
    } cases[] = {{0, true}, {1, false}, {2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rivalsAhead);
        // Each case needs its own world: the 0LEVEL3 key saved by the winning case would otherwise
        // make the two losing cases fail.
        FinishWorld f;
        f.race(2, 3, 0, 2);
        for (int i = 0; i < c.rivalsAhead; ++i) f.cross(*f.aiTriggers[static_cast<std::size_t>(i)], 50.0f + static_cast<float>(i));
        f.cross(*f.playerTrigger, 60.0f);
        // The end screen is checked after half a second of running, not in the frame of the
        // crossing.
        f.seconds(0.5f);
        ASSERT_TRUE(f.manager->showLevelCompleteGO->activeSelf());
        EXPECT_EQ(f.store->hasKey("0LEVEL3"), c.opens);
        EXPECT_EQ(f.manager->nextButtonLC->activeSelf(), c.opens);
        // Pressed even where the button is hidden, to show that the selection then stays on track
        // 2 and does not move to 3.
        f.manager->Button_NextLevel();
        EXPECT_EQ(f.store->getInt("SELECTED_TRACK"), c.opens ? 3 : 2);
    }
}

// Estimates are placeholders. Rival0 is guessed third at 60 + 5 s and Rival2 fourth at 60 + 10 s,
// but Rival2 arrives first, at 62 s, so both rows are overwritten in the real order with the
// ordinary 300 and 20.
TEST_F(FinishFixture, SecondPlaceEstimatesTheLaterCarsUntilTheyCross) {
    race(3, 4);
    cross(*aiTriggers[1], 50.0f);
    cross(*playerTrigger, 60.0f);
    EXPECT_EQ(row(1), (Row{"2", "Ace", "01:00", "2000", "50"}));
    EXPECT_EQ(row(2), (Row{"3", "Rival0", "01:05", "100", "10"}));
    EXPECT_EQ(row(3), (Row{"4", "Rival2", "01:10", "100", "10"}));
    cross(*aiTriggers[2], 62.0f);
    cross(*aiTriggers[0], 64.0f);
    EXPECT_EQ(row(2), (Row{"3", "Rival2", "01:02", "300", "20"}));
    EXPECT_EQ(row(3), (Row{"4", "Rival0", "01:04", "300", "20"}));
    EXPECT_EQ(line->carPosition, 4);       // the position computed last
    EXPECT_EQ(line->playerPosition(), 2);  // the player's, as it stood at the finish
    EXPECT_EQ(wallet->totalCoins, 2000);
    EXPECT_EQ(wallet->totalCredits, 50);
}

// The list is filled by hand to get a zero time, which counts as no finish. With Rival0 as the one
// ranked entry, Ghost gets place 2 although it stands first in the list.
TEST_F(FinishFixture, RankingLeavesOutZeroTimesAndKeepsOneTimePerCar) {
    race(2, 3);
    line->carFinishingTimes = {{"Ghost", 0.0f}, {"Rival0", 40.0f}};
    EXPECT_EQ(line->GetCarPosition("Rival0"), 1);
    EXPECT_EQ(line->GetCarPosition("Ghost"), 2);  // not ranked: count + 1
    cross(*aiTriggers[0], 90.0f);                  // a second pass changes nothing
    EXPECT_FLOAT_EQ(*line->finishingTime("Rival0"), 40.0f);
}

// The player is fourth, which would be row index 3, but the last of two rows is index 1. The row
// is moved there and replaces Rival1, while its text still says 4.
TEST_F(FinishFixture, MoreCarsThanRowsKeepsThePlayersRowInTheLast) {
    race(3, 2);
    cross(*aiTriggers[0], 50.0f);
    cross(*aiTriggers[1], 51.0f);
    cross(*aiTriggers[2], 52.0f);  // past the last row: dropped
    cross(*playerTrigger, 60.0f);
    EXPECT_EQ(row(1), (Row{"4", "Ace", "01:00", "300", "20"}));
    EXPECT_EQ(line->carPosition, 4);
    EXPECT_EQ(wallet->totalCoins, 0);  // fourth place pays nothing
}

// With a single row the second-placed player lands on index 0, over Rival0. Rival1 then crosses
// third, index 2, and has no row to write to.
TEST_F(FinishFixture, ALaterCarNeverTakesThePlayersOverflowRow) {
    race(3, 1);
    cross(*aiTriggers[0], 50.0f);
    cross(*playerTrigger, 60.0f);
    cross(*aiTriggers[1], 70.0f);
    EXPECT_EQ(row(0), (Row{"2", "Ace", "01:00", "2000", "50"}));
    EXPECT_EQ(wallet->totalCoins, 2000);
}

// The first crossing fails the level, and that verdict is final: meeting the objective afterwards
// and crossing again must neither save a key nor turn the failure into a completion.
TEST_F(FinishFixture, AnObjectiveLevelUnlocksOnlyWhenItsObjectivesAreMet) {
    store->setString("USER_NAME", "Ace");
    build(0, 3);
    manager->EnableControlPanel();
    manager->targetObstacles = 1;
    frames(1);
    line = manager->finishLine.get();
    ds::Collider& player = tagged(engine, "CAR_TRIGGER");
    cross(player, 30.0f);  // no obstacle passed: failed at the line
    EXPECT_TRUE(manager->failureRequested());
    EXPECT_FALSE(store->hasKey("0LEVEL4"));
    EXPECT_FALSE(store->hasKey("0LevelID"));
    EXPECT_FALSE(manager->finishLine->isGameFinished);
    carCounters().obstacleCount = 1;
    // Lets the level run a frame with the objective now met, so that the second crossing is
    // refused for the earlier failure and not for a missing obstacle.
    frames(1);
    cross(player, 40.0f);  // a later crossing of a failed level still opens nothing
    EXPECT_FALSE(store->hasKey("0LEVEL4"));
    EXPECT_FALSE(manager->completionRequested());
}

// The counterpart of the failed level: the obstacle is counted before the line is reached, so the
// crossing saves level 4 as the next one after level 3.
TEST_F(FinishFixture, AnObjectiveLevelMetAtTheLineUnlocksTheNext) {
    store->setString("USER_NAME", "Ace");
    build(0, 3);
    manager->EnableControlPanel();
    manager->targetObstacles = 1;
    carCounters().obstacleCount = 1;
    frames(1);
    line = manager->finishLine.get();
    cross(tagged(engine, "CAR_TRIGGER"), 30.0f);
    EXPECT_EQ(store->getInt("0LEVEL4"), 3);
    EXPECT_EQ(store->getInt("0LevelID"), 4);
    EXPECT_TRUE(manager->completionRequested());
}

TEST_F(FinishFixture, LastLevelOfTheLastMapMarksTheMapAfterIt) {
    race(3, 4, 2, 5);
    cross(*playerTrigger, 300.0f);
    EXPECT_EQ(store->getInt("MAP3"), 3);
    EXPECT_EQ(store->getInt("2LEVEL6"), 3);
}

// Two player entries give two laps. The exit between them and the rival's entry must add nothing.
TEST_F(RaceFixture, TheLapLineCountsOnlyThePlayersEntries) {
    build(2, 2);
    auto& lap = engine.createObject("LapLine").addComponent<LapTrigger>();
    ds::Collider& player = tagged(engine, "CAR_TRIGGER");
    ds::Collider& rival = tagged(engine, "AI_TRIGGER");
    ds::HookDispatch::triggerEnter(lap, player);
    ds::HookDispatch::triggerExit(lap, player);
    ds::HookDispatch::triggerEnter(lap, rival);
    ds::HookDispatch::triggerEnter(lap, player);
    EXPECT_EQ(manager->lapCount, 2);
}

// The same pick-up is entered twice without an exit and must count both times.
TEST_F(RaceFixture, BoostPickUpsRefillAndCount) {
    build(0, 2);
    auto& boost = engine.createObject("Boost").addComponent<SpeedBooster>();
    ds::Collider& player = tagged(engine, "CAR_TRIGGER");
    ds::HookDispatch::triggerEnter(boost, player);
    ds::HookDispatch::triggerEnter(boost, player);
    EXPECT_TRUE(manager->boosterCollected);
    EXPECT_FLOAT_EQ(manager->destroyCount, 2.0f);
}

/// Obstacles and destroy targets as the car's counter meets them.
struct ObstacleFixture : RaceFixture {
    // The floating text has to exist before the first contact, because the tests read its history
    // to see which message was shown.
    ObstacleFixture() {
        build(0, 3);
        engine.createObject("FloatingText").addComponent<ds::FloatingText>();
        floating = engine.findObjectOfType<ds::FloatingText>();
        counter = &carCounters();
    }
    // Builds the outer area that the car leaves and, as its child, the body that it may hit. The
    // member body refers to the latest obstacle built.
    ds::Collider& obstacle() {
        ds::Collider& area = tagged(engine, "OBSTACLE");
        body = &engine.createObject("Body", &area.object()).addComponent<Obstacle_Check>();
        return area;
    }
    // Like obstacle, but for a destroy target: a later call points inner at the newer target.
    ds::Collider& target() {
        ds::Collider& area = tagged(engine, "DESTROY_TRIGGER");
        inner = &engine.createObject("Inner", &area.object()).addComponent<Destroy_Checking>();
        return area;
    }
    // Makes a new player object for each contact, so two touches come from two different
    // colliders.
    ds::Collision touch() {
        ds::Collision contact;
        contact.collider = tagged(engine, "Player");
        return contact;
    }
    // Looks at the latest message alone and accepts one out of the given list. An empty history
    // counts as not shown, which also keeps back() from being called on it.
    bool shown(const std::vector<std::string>& names) const {
        return !floating->history().empty() &&
               std::find(names.begin(), names.end(), floating->history().back()) != names.end();
    }

    ds::FloatingText* floating = nullptr;
    Vehicle_Obstacle* counter = nullptr;
    Obstacle_Check* body = nullptr;
    Destroy_Checking* inner = nullptr;
};

// The counter clears the area's tag once it has counted it, and that is what makes the second exit
// do nothing.
TEST_F(ObstacleFixture, ACleanPassCountsOnceAndPraises) {
    ds::Collider& area = obstacle();
    ds::HookDispatch::triggerExit(*counter, area);
    EXPECT_EQ(counter->obstacleCount, 1);
    EXPECT_TRUE(shown(counter->obstacleNames));
    EXPECT_EQ(area.object().tag(), "Untagged");
    ds::HookDispatch::triggerExit(*counter, area);  // reversing through it again
    EXPECT_EQ(counter->obstacleCount, 1);
    EXPECT_EQ(floating->history().size(), 1u);
}

// After a touch the exit must stay silent as well: no count, and no praise added to the single
// mishap message.
TEST_F(ObstacleFixture, TouchingTheBodyShowsOneMishapAndCountsNothing) {
    ds::Collider& area = obstacle();
    ds::HookDispatch::collisionEnter(*body, touch());
    ds::HookDispatch::collisionEnter(*body, touch());
    EXPECT_EQ(floating->history().size(), 1u);
    EXPECT_TRUE(shown(body->obstacleNames));
    ds::HookDispatch::triggerExit(*counter, area);
    EXPECT_EQ(counter->obstacleCount, 0);
    EXPECT_EQ(floating->history().size(), 1u);
}

TEST_F(ObstacleFixture, DestroyTargetsCountOnlyWhenHit) {
    ds::Collider& missed = target();
    ds::HookDispatch::triggerExit(*counter, missed);
    EXPECT_EQ(counter->destroyCount, 0);
    EXPECT_TRUE(shown(counter->destroyNamesExit));
    ds::Collider& hitArea = target();
    // The second call of target has moved inner to the new target, so this hit belongs to hitArea
    // and leaves the missed one alone.
    ds::HookDispatch::triggerEnter(*inner, tagged(engine, "CAR_TRIGGER"));
    ds::HookDispatch::triggerExit(*counter, hitArea);
    EXPECT_EQ(counter->destroyCount, 1);
    EXPECT_TRUE(shown(counter->destroyNames));
}

// The two flags have separate limits, 80 and 120, and stay set once passed, even at speed 0. The
// label drops the fraction, so 83.9 reads 83, and 250 on a gauge that ends at 200 leaves the
// needle at 90 degrees.
TEST(SpeedometerTest, LatchesAboveItsSpeedsAndHoldsTheNeedleAtItsStop) {
    ds::Engine engine;
    auto& gauge = engine.createObject("Gauge").addComponent<Speedometer>();
    gauge.maintainSpeed = 80.0f;
    gauge.topSpeed = 120.0f;
    gauge.maxSpeed = 200.0f;
    gauge.minSpeedArrowAngle = 0.0f;
    gauge.maxSpeedArrowAngle = 90.0f;
    gauge.arrow = engine.createObject("Needle");
    gauge.speedLabel = engine.createObject("Label").addComponent<ds::Text>();
    gauge.showSpeed(80.0f);
    EXPECT_FALSE(gauge.isMaxSpeedCrossed);  // equal is not above
    gauge.showSpeed(83.9f);
    EXPECT_TRUE(gauge.isMaxSpeedCrossed);
    EXPECT_EQ(gauge.speedLabel->text, "83 km/h");
    gauge.showSpeed(250.0f);
    EXPECT_TRUE(gauge.isTopSpeedCrossed);
    EXPECT_NEAR(gauge.arrow->transform().localEulerAngles().z, 90.0f, 0.01f);
    gauge.showSpeed(0.0f);
    EXPECT_TRUE(gauge.isMaxSpeedCrossed);
    EXPECT_TRUE(gauge.isTopSpeedCrossed);
}

}  // namespace
}  // namespace game::testing
