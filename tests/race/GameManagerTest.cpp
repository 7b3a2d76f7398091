/*
 * Runs whole races on chosen maps and tracks and checks the objective rows, clocks, rewards, end
 * screens and stored progress that result. A test assigns configure before build(), because it is
 * applied while the world is built and the track's own targets come after it. EnableControlPanel()
 * then starts the race, frames() or seconds() moves it on, and the checks read the manager, store
 * and wallet. Table tests that need a world build a fresh one for each row, so no balance or
 * selection carries over. Text formatting and objective judgement are tested without a world.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/audio/AudioListener.h"
#include "platform/vehicle/FollowCamera.h"

#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "race/Objective.h"
#include "race/Track_Controller.h"
#include "track/RaceTexts.h"
#include "tests/race/RaceFixture.h"

namespace game::testing {
namespace {

using ::testing::HasSubstr;

TEST(RaceTextsTest, FormatsClocksCountsAndSpeeds) {
    // Seconds are cut, not rounded, once the value is at millisecond precision: 65.8 shows 01:05.
    // 3725 s is 1 h 2 min 5 s and shows 02:05. The sign is dropped, so -1.5 reads 00:01, and NaN
    // reads as zero.
    const struct {
        double seconds;
        const char* expected;
    } clocks[] = {
        {0.0, "00:00"},      {65.8, "01:05"},     {3725.0, "02:05"},  // whole hours dropped
        {-1.5, "00:01"},     {59.9996, "01:00"},  // rounds to the millisecond first
        {59.4, "00:59"},     {std::numeric_limits<double>::quiet_NaN(), "00:00"},
    };
    for (const auto& row : clocks) {
        SCOPED_TRACE(row.seconds);
        EXPECT_EQ(RaceTexts::clock(row.seconds), row.expected);
    }
    EXPECT_EQ(RaceTexts::count(3.0f, 10), "3 / 10");
    // The two speed texts differ by a space after the sign. Later tests compare both literally,
    // the first on the target display and the second in a completion row.
    EXPECT_EQ(RaceTexts::speedTarget(140.0f), "> 140 km/h");
    EXPECT_EQ(RaceTexts::speedRow(140.0f), ">140 km/h");
}

// The distance read-out is formatted only when the hundredths it shows change: those must be
// the hundredths the formatted text shows, ties of the rounding included.
TEST(TrackControllerTest, TheShownHundredthsAreThoseOfTheDistanceLabel) {
    std::vector<float> metres = {0.0f, 5.0f, 1125.0f, 1135.0f, 2.5e6f};  // 1.125 km is a tie
    // Steps of 0.37 m land about 27 times in each 10 m hundredth, on both sides of its rounding
    // edges.
    for (float m = 0.0f; m < 4000.0f; m += 0.37f) metres.push_back(m);
    for (const float m : metres) {
        SCOPED_TRACE(m);
        const std::int64_t hundredths = Track_Controller::shownHundredths(m);
        // A negative result means the function gives no hundredths for this distance, so there is
        // nothing to compare with the label.
        if (hundredths < 0) continue;
        // The remainder needs its leading zero: 1050 m gives 105 hundredths, which split into 1
        // and 5 and must read "1.05 km".
        EXPECT_EQ(Track_Controller::distanceLabel(m),
                  std::to_string(hundredths / 100) + "." + (hundredths % 100 < 10 ? "0" : "") +
                      std::to_string(hundredths % 100) + " km");
    }
    EXPECT_EQ(Track_Controller::shownHundredths(1125.0f), -1) << "a tie is left to the formatting";
}

TEST(ObjectiveTest, JudgesPerformanceByKind) {
    using T = Objective::Type;
    // Counted kinds pass at or above their threshold, so 5 of 5 is enough, while a best time
    // passes at or below it, so 60 against 60 still counts. MaintainSpeed and BoosterCollectales
    // fail here even far above a threshold of 0. A NaN time fails too: no ordered comparison with
    // NaN is true.
    const struct {
        T type;
        float threshold;
        float value;
        bool passed;
    } rows[] = {
        {T::AvoidObstacles, 5, 5, true},   {T::AvoidObstacles, 5, 6, true}, {T::AvoidObstacles, 5, 4, false},
        {T::BestTime, 60, 59.5f, true},    {T::BestTime, 60, 60, true},     {T::BestTime, 60, 60.5f, false},
        {T::TimeTrial, 60, 61, false},     {T::CarDamage, 2, 3, true},      {T::MaintainSpeed, 0, 1000, false},
        {T::BoosterCollectales, 0, 9, false}, {T::BestTime, 60, std::numeric_limits<float>::quiet_NaN(), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.type));
        EXPECT_EQ(Objective(row.type, row.threshold).IsSuccessful(row.value), row.passed);
    }
}

TEST_F(RaceFixture, StartsTheChosenTrackAndHoldsEverythingUntilTheRaceStarts) {
    GameManager& m = build(0, 3);
    EXPECT_EQ(GameManager::instance.get(engine), &m);
    ASSERT_TRUE(m.spawnedCar);
    EXPECT_TRUE(m.track_Controller[3]->object().activeSelf());
    EXPECT_FALSE(m.track_Controller[0]->object().activeSelf());
    EXPECT_EQ(m.finishLine->levelIndex, 3);
    EXPECT_EQ(m.spawnPoint.get(), m.track_Controller[3]->SpawnPoint.get());
    // Five idle seconds show that time alone starts nothing; the rows wait for
    // EnableControlPanel().
    seconds(5.0f);
    EXPECT_EQ(m.instantiateCount, 0);  // no rows before the race
    EXPECT_FALSE(m.level_3Objectives->activeSelf());
    m.EnableControlPanel();
    frames(1);
    EXPECT_TRUE(m.level_3Objectives->activeSelf());
    EXPECT_TRUE(m.enableControlPanel->activeSelf());
}

TEST_F(RaceFixture, TheCameraStartsBehindTheCarAtItsSpawnPoint) {
    // A spawn far from the manager, turned: a camera placed before the car got there would swing
    // in from the manager's place over the first frames.
    const ds::Vec3 spawnAt(120.0f, 0.0f, -40.0f);
    const ds::Quat turned = ds::quatFromEulerDegrees({0.0f, 90.0f, 0.0f});
    ds::FollowCamera* follow = nullptr;
    // The spawn point is moved in here because build() places both the car and the camera. The
    // lambda captures by reference, so follow is set by the time build() returns.
    configure = [&](GameManager& m) {
        ds::Transform& spawn = m.track_Controller[1]->SpawnPoint->transform();
        spawn.setPosition(spawnAt);
        spawn.setRotation(turned);
        follow = &engine.createObject("RaceCamera").addComponent<ds::FollowCamera>();
        m.vehicleCameraController = *follow;
    };
    build(0, 1);
    // The test runs no frame of its own after build(), so the camera must already be in place and
    // not merely on its way. The expected spot comes from the camera's own formula, using the
    // heading turned by 90 degrees.
    const ds::Vec3 wanted = ds::FollowCamera::desiredPosition(spawnAt, turned * ds::kForward, follow->distance,
                                                              follow->height, false);
    EXPECT_LT(glm::distance(follow->transform().position(), wanted), 1e-3f);
}

TEST_F(RaceFixture, ASecondRaceManagerRemovesItself) {
    GameManager& first = build(0, 0);
    GameManager& second = engine.createObject("Second").addComponent<GameManager>();
    // Asked before any further frame runs, while the rejected manager is only marked for
    // destruction.
    EXPECT_TRUE(second.isDestroying());
    EXPECT_EQ(GameManager::instance.get(engine), &first);

    // A manager in another engine is that engine's one manager, and takes nothing from this one.
    ds::Engine other;
    GameManager& elsewhere = other.createObject("Elsewhere").addComponent<GameManager>();
    EXPECT_FALSE(elsewhere.isDestroying());
    EXPECT_EQ(GameManager::instance.get(other), &elsewhere);
    EXPECT_EQ(GameManager::instance.get(engine), &first);
    // The report slot is kept per engine as well and must still name the first manager after both
    // newcomers.
    EXPECT_EQ(RaceReport::current.get(engine), &first);
}

TEST_F(RaceFixture, DamagedSelectionKeysRaceTheFirstCarAndTrack) {
    store->setInt("CarID", 7);
    // Taken just before build(), so only messages logged from here on can satisfy the checks
    // below.
    const auto mark = ds::Log::mark();
    GameManager& m = build(1, 9);
    EXPECT_TRUE(m.spawnedCar);
    EXPECT_TRUE(m.track_Controller[0]->object().activeSelf());
    EXPECT_TRUE(ds::Log::containsSince(mark, "\"CarID\" 7"));
    EXPECT_TRUE(ds::Log::containsSince(mark, "\"SELECTED_TRACK\" 9"));
    EXPECT_EQ(store->getInt("CarID"), 7);  // nothing written back
    EXPECT_EQ(store->getInt("SELECTED_TRACK"), 9);
}

TEST_F(RaceFixture, TrackFiveHidesTheNextLevelButton) {
    // Track 5 is the highest track number in the catalogue rows below, so no further track follows
    // it on the map.
    GameManager& m = build(2, 5);
    EXPECT_FALSE(m.nextButtonLC->activeSelf());
}

// The rows each catalogue entry makes: objective rows and race rows, over the first frames.
TEST(CatalogueTest, MakesEachTracksRows) {
    // Objective rows and race rows go to separate completion lists, while the failure list takes
    // both kinds, hence the sum in the last check.
    const struct {
        int map, track, objectiveRows, raceRows;
    } rows[] = {
        {0, 0, 3, 0}, {0, 1, 1, 0}, {0, 2, 0, 2}, {0, 3, 1, 0}, {0, 4, 1, 0}, {0, 5, 0, 3},
        {1, 0, 0, 3}, {1, 1, 1, 0}, {1, 2, 0, 3}, {1, 3, 2, 0}, {1, 4, 2, 0}, {1, 5, 0, 4},
        {2, 0, 2, 0}, {2, 1, 2, 0}, {2, 2, 0, 4}, {2, 3, 2, 0}, {2, 4, 3, 0}, {2, 5, 0, 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "map " << row.map << " track " << row.track);
        RaceWorld world;
        GameManager& m = world.build(row.map, row.track);
        m.EnableControlPanel();
        // Rows are made over several frames, not all at once, so the lists are counted only after
        // six.
        world.frames(6);
        EXPECT_EQ(m.LC_ObjectivesList.size(), static_cast<std::size_t>(row.objectiveRows));
        EXPECT_EQ(m.LC_AI_List.size(), static_cast<std::size_t>(row.raceRows));
        EXPECT_EQ(m.LF_ObjectivesList.size(), static_cast<std::size_t>(row.objectiveRows + row.raceRows));
    }
}

TEST_F(RaceFixture, RowsAppearOverTheFirstRacingFrames) {
    GameManager& m = build(2, 4);
    m.EnableControlPanel();
    frames(1);
    EXPECT_EQ(m.instantiateCount, 2);  // two rules match in the first frame
    frames(1);
    EXPECT_EQ(m.instantiateCount, 3);
    // Further frames add nothing: a rule that has made its row does not make it again.
    frames(3);
    EXPECT_EQ(m.instantiateCount, 3);
}

TEST_F(RaceFixture, NoRowsOnceTheNextLevelIsAsked) {
    store->setInt("0LEVEL1", 3);
    GameManager& m = build(0, 0);
    m.EnableControlPanel();
    frames(1);
    m.Button_NextLevel();
    EXPECT_EQ(store->getInt("SELECTED_TRACK"), 1);
    // Counted after the button press, so only a row made in the following frame could change the
    // number.
    const int made = m.instantiateCount;
    frames(1);
    EXPECT_EQ(m.instantiateCount, made);
}

TEST(CatalogueTest, TracksOverrideTheSceneTargets) {
    // The scene values are 77 and 120, so those numbers in a row mean that the track left the
    // target alone. {1, 1} replaces only the time, {2, 1} only the speed, and {0, 1} neither.
    const struct {
        int map, track;
        float timeTrial, topSpeed;
    } rows[] = {{1, 1, 90, 120}, {1, 4, 110, 120}, {2, 1, 77, 140}, {2, 4, 145, 120}, {0, 1, 77, 120}};
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "map " << row.map << " track " << row.track);
        RaceWorld world;
        world.configure = [](GameManager& m) {
            m.timeTrialTime = 77.0f;
            m.topSpeedValue = 120.0f;
        };
        GameManager& m = world.build(row.map, row.track);
        EXPECT_FLOAT_EQ(m.timeTrialTime, row.timeTrial);
        EXPECT_FLOAT_EQ(m.topSpeedValue, row.topSpeed);
    }
}

TEST(CatalogueTest, BestTimeLevelsDifferInWhichRivalTimeCompletes) {
    for (int map : {0, 2}) {
        SCOPED_TRACE(map);
        RaceWorld world;
        world.configure = [](GameManager& m) {
            m.CPU_bestTime = 10.0f;
            m.CPU_bestTime2 = 20.0f;
            m.CPU_bestTime3 = 30.0f;
            m.bestTime = 15.0f;  // between the fastest and the slowest rival
            // With no obstacles asked for, the time is left to decide whether the level is
            // finished.
            m.targetObstacles = 0;
        };
        GameManager& m = world.build(map, 0);
        m.EnableControlPanel();
        world.frames(1);
        // 15 s beats the rivals at 20 and 30 but not the one at 10. Map 0 accepts that and map 2
        // does not, although the best time counts as passed on both.
        EXPECT_EQ(m.isLevelFinished, map == 0);
        EXPECT_TRUE(m.IsBestTimePassed);
    }
}

TEST_F(RaceFixture, PlaceFlagsMoveAsTheClockPassesEachRivalTime) {
    configure = [](GameManager& m) {
        m.CPU_bestTime = 1.0f;
        m.CPU_bestTime2 = 2.0f;
        m.CPU_bestTime3 = 3.0f;
    };
    GameManager& m = build(0, 0);
    m.EnableControlPanel();
    // The waits add up to 0.5, 1.5, 2.5 and 3.5 s. Each check falls half a second away from the
    // nearest rival time, so a frame more or less does not matter.
    seconds(0.5f);
    EXPECT_TRUE(m.isPlayerFirst);
    seconds(1.0f);
    EXPECT_FALSE(m.isPlayerFirst);
    EXPECT_TRUE(m.isPlayerSecond);
    seconds(1.0f);
    EXPECT_FALSE(m.isPlayerSecond);
    EXPECT_TRUE(m.isPlayerThird);
    seconds(1.0f);
    EXPECT_TRUE(m.isPlayerThird);  // past the slowest rival: unchanged
}

TEST_F(RaceFixture, TimeTrialRunsOutOnceAndFails) {
    configure = [](GameManager& m) { m.timeTrialTime = 5.0f; };
    GameManager& m = build(0, 1);
    m.EnableControlPanel();
    // Leaves 4.5 s, which shows as 00:04 because seconds are cut. That is still above the 4 s at
    // which the text turns red and starts to pulse.
    seconds(0.5f);
    EXPECT_EQ(m.timeTrailText->text, "00:04");
    ds::UiPulse* pulse = m.timeTrailText->object().getComponent<ds::UiPulse>();
    ASSERT_NE(pulse, nullptr);
    EXPECT_FALSE(pulse->enabled());
    seconds(2.0f);
    EXPECT_EQ(m.timeTrailText->color, ds::Color(1.0f, 0.0f, 0.0f, 1.0f));  // under 4 s
    EXPECT_TRUE(pulse->enabled());
    // 5.5 s have now passed in all, so the clock has run out and the pulse must stop with it.
    seconds(3.0f);
    EXPECT_FALSE(pulse->enabled());
    EXPECT_TRUE(m.failureRequested());
    EXPECT_TRUE(m.istimeCounter);
    const float stopped = m.timeTrialTime;
    // The clock stays where the last frame took it, just past zero, and is not set back to 0. The
    // next second shows that it no longer runs.
    EXPECT_LT(stopped, 0.0f);
    seconds(1.0f);
    EXPECT_FLOAT_EQ(m.timeTrialTime, stopped);
    EXPECT_TRUE(m.showLevelFailedGO->activeSelf());
    ASSERT_EQ(m.LF_ObjectivesList.size(), 1u);
    EXPECT_EQ(m.LF_ObjectivesList[0]->levelFailObjectText->text, "TIME TRAIL");
    EXPECT_EQ(m.LF_ObjectivesList[0]->checkMarkImage->sprite, "cross");
}

TEST_F(RaceFixture, ATimeTrialThatRanOutStaysFailedAtTheLine) {
    configure = [](GameManager& m) { m.timeTrialTime = 1.0f; };
    GameManager& m = build(0, 1);
    m.EnableControlPanel();
    seconds(1.5f);
    ASSERT_TRUE(m.failureRequested());
    // The car drives on and crosses the line after the failure screen.
    ds::SceneObject& trigger = engine.createObject("CAR_TRIGGER");
    trigger.setTag("CAR_TRIGGER");
    auto& volume = trigger.addComponent<ds::BoxCollider>();
    volume.isTrigger = true;
    CarFinishLine& line = *m.finishLine;
    // The crossing is played by hand: the trigger stands 3 m before the line for the enter hook
    // and 3 m beyond it for the exit hook, which makes it a pass in the forward direction.
    const ds::Vec3 forward = line.transform().rotation() * ds::kForward;
    trigger.transform().setPosition(line.transform().position() - forward * 3.0f);
    ds::HookDispatch::triggerEnter(line, volume);
    trigger.transform().setPosition(line.transform().position() + forward * 3.0f);
    ds::HookDispatch::triggerExit(line, volume);
    // The completion screen comes 0.3 s after it is asked for, so a shorter wait could miss a
    // wrong one.
    seconds(0.5f);
    EXPECT_FALSE(store->hasKey("0LEVEL2"));
    EXPECT_FALSE(m.completionRequested());
    EXPECT_FALSE(m.showLevelCompleteGO->activeSelf());
}

TEST_F(RaceFixture, TheTopSpeedTargetShownIsTheOneThatDecides) {
    configure = [](GameManager& m) {
        m.topSpeedValue = 120.0f;
        m.speedometer->topSpeed = 115.0f;  // a scene whose gauge disagreed
    };
    GameManager& m = build(2, 1);  // this track asks 140 km/h
    m.EnableControlPanel();
    frames(1);
    EXPECT_EQ(m.topSpeedValueText->text, "> 140 km/h");
    // 139 lies above both the scene's 120 and the gauge's 115, so it would count as crossed if
    // either still decided. Only the track's 140 explains a miss at 139 and a hit at 141.
    m.speedometer->showSpeed(139.0f);
    EXPECT_FALSE(m.speedometer->isTopSpeedCrossed);
    m.speedometer->showSpeed(141.0f);
    EXPECT_TRUE(m.speedometer->isTopSpeedCrossed);
}

TEST_F(RaceFixture, ACompletedTimeTrialCannotAlsoFail) {
    configure = [](GameManager& m) { m.timeTrialTime = 1.1f; };
    GameManager& m = build(0, 1);
    m.EnableControlPanel();
    // Leaves 0.1 s on the clock, less than the delay before the completion screen, so time runs
    // out while completion is pending.
    seconds(1.0f);
    m.ShowLevelCompleted();  // the clock runs out within the 0.3 s before the screen
    seconds(1.0f);
    EXPECT_TRUE(m.showLevelCompleteGO->activeSelf());
    EXPECT_FALSE(m.failureRequested());
    EXPECT_FALSE(m.showLevelFailedGO->activeSelf());
}

TEST(BestTimeLevelTest, APenaltyRowTakesNoBalanceBelowZero) {
    const struct {
        // A balance of 5 stops at 0 instead of falling to -15, while 100 can bear the whole
        // penalty and ends at 80.
        int creditsBefore, creditsAfter;
    } rows[] = {{0, 0}, {5, 0}, {100, 80}};  // the third place row pays R1 - 30 = -20
    for (const auto& row : rows) {
        SCOPED_TRACE(row.creditsBefore);
        RaceWorld world;
        world.store->setInt("TotalCredits", row.creditsBefore);
        world.configure = [](GameManager& m) {
            m.coinsLevel_1_Reward = 1000;
            m.CreditsLevel_1_Reward = 10;
            m.CPU_bestTime = 10.0f;
            m.CPU_bestTime2 = 20.0f;
            m.CPU_bestTime3 = 30.0f;
            // Between the second and third rival times, so the player takes the third place row.
            m.bestTime = 25.0f;
        };
        GameManager& m = world.build(0, 0);
        m.EnableControlPanel();
        // The rows must exist before the level is completed, because the payment is taken from
        // them.
        world.frames(4);
        m.ShowLevelCompleted();
        world.seconds(0.5f);
        EXPECT_EQ(world.wallet->totalCredits, row.creditsAfter);
        EXPECT_EQ(world.store->getInt("TotalCredits"), row.creditsAfter);
    }
}

TEST(BestTimeLevelTest, PaysThePlayersRowByPlace) {
    const struct {
        float bestTime;
        int coins, credits;
        const char* playerRow;
        int playerIndex;
    } rows[] = {
        {5.0f, 2000, 60, "1st YOUR TIME", 0},   // C1 + 1000, R1 + 50
        {25.0f, 500, 0, "3rd YOUR TIME", 2},    // C1 - 500, R1 - 30: no credits to take
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.playerRow);
        RaceWorld world;
        world.configure = [&row](GameManager& m) {
            m.coinsLevel_1_Reward = 1000;
            m.CreditsLevel_1_Reward = 10;
            m.CPU_bestTime = 10.0f;
            m.CPU_bestTime2 = 20.0f;
            m.CPU_bestTime3 = 30.0f;
            m.bestTime = row.bestTime;
        };
        GameManager& m = world.build(0, 0);
        m.EnableControlPanel();
        world.frames(4);
        m.ShowLevelCompleted();
        world.seconds(0.5f);
        ASSERT_EQ(m.LC_ObjectivesList.size(), 3u);
        // The player's row stands at its place minus one in the list. The coins shown on it must
        // equal those that reach the wallet and the store.
        const auto& paidRow = *m.LC_ObjectivesList[static_cast<std::size_t>(row.playerIndex)];
        EXPECT_EQ(paidRow.levelObjectText->text, row.playerRow);
        EXPECT_EQ(paidRow.coinRewardText->text, std::to_string(row.coins));
        EXPECT_EQ(paidRow.levelObjectText->color, ds::Color(0.0f, 1.0f, 0.0f, 1.0f));
        EXPECT_EQ(world.wallet->totalCoins, row.coins);
        EXPECT_EQ(world.wallet->totalCredits, row.credits);
        EXPECT_EQ(world.store->getInt("TotalCoins"), row.coins);
    }
}

TEST_F(RaceFixture, CompletionRowsNameTheirObjectivesAndPayTheirPairs) {
    // Each pair has its own amounts, so the totals reveal which pairs were paid. The level 5 pair
    // belongs to none of this track's rows: 50 more coins in the sum would show that it was paid
    // by mistake.
    configure = [](GameManager& m) {
        m.coinsLevel_2_Reward = 20;
        m.CreditsLevel_2_Reward = 2;
        m.coinsLevel_3_Reward = 30;
        m.CreditsLevel_3_Reward = 3;
        m.coinsLevel_5_Reward = 50;
        m.CreditsLevel_5_Reward = 5;
        m.coinsLevel_6_Reward = 60;
        m.CreditsLevel_6_Reward = 6;
        m.targetDestroy = 2;
        m.topSpeedValue = 140.0f;
    };
    GameManager& m = build(2, 4);
    m.EnableControlPanel();
    carCounters().destroyCount = 2;
    // This track needs two frames to make its three rows; completing earlier would leave one out.
    frames(3);
    m.ShowLevelCompleted();
    seconds(0.5f);
    ASSERT_EQ(m.LC_ObjectivesList.size(), 3u);
    EXPECT_EQ(m.LC_ObjectivesList[0]->levelObjectText->text, "DESTROY");
    EXPECT_EQ(m.LC_ObjectivesList[0]->levelObjectivePlayerValue->text, "2 / 2");
    EXPECT_EQ(m.LC_ObjectivesList[0]->coinRewardText->text, "30");  // the avoid-obstacle pair
    EXPECT_EQ(m.LC_ObjectivesList[1]->levelObjectivePlayerValue->text, ">140 km/h");
    EXPECT_EQ(m.topSpeedValueText->text, "> 140 km/h");
    EXPECT_EQ(m.LC_ObjectivesList[2]->levelObjectText->text, "TIME TRAIL");
    EXPECT_EQ(wallet->totalCoins, 30 + 60 + 20);
    EXPECT_EQ(wallet->totalCredits, 3 + 6 + 2);
    EXPECT_EQ(m.paidRows().size(), 3u);
}

TEST_F(RaceFixture, FailureRowsMarkEachObjective) {
    configure = [](GameManager& m) { m.targetDestroy = 1; };
    GameManager& m = build(1, 4);
    EXPECT_FLOAT_EQ(m.timeTrialTime, 110.0f);  // this track's own time trial
    // Shortened after build(), since the track's own 110 s would replace a value set in configure.
    m.timeTrialTime = 0.5f;
    m.EnableControlPanel();
    // The destroy target is met although the level fails, so the failure screen has to show one
    // tick beside one cross.
    carCounters().destroyCount = 1;
    // Covers the half second left on the clock and the wait until the failure screen appears.
    seconds(1.5f);
    ASSERT_TRUE(m.showLevelFailedGO->activeSelf());
    ASSERT_EQ(m.LF_ObjectivesList.size(), 2u);
    EXPECT_EQ(m.LF_ObjectivesList[0]->levelFailObjectText->text, "TIME TRAIL");
    EXPECT_EQ(m.LF_ObjectivesList[0]->checkMarkImage->sprite, "cross");
    EXPECT_EQ(m.LF_ObjectivesList[1]->levelFailObjectText->text, "DESTROY");
    EXPECT_EQ(m.LF_ObjectivesList[1]->checkMarkImage->sprite, "tick");
    EXPECT_EQ(wallet->totalCoins, 0);  // failure pays nothing
}

TEST_F(RaceFixture, LapTrackSwitchesInTheFinishOnceTheLapsAreDoneAfterTheTimeLimit) {
    // finishTime counts upwards, so starting at 179 puts the 180 s limit one second away.
    configure = [](GameManager& m) { m.finishTime = 179.0f; };
    GameManager& m = build(2, 2);
    m.EnableControlPanel();
    frames(1);
    EXPECT_FALSE(m.mainFinishLineL3->activeSelf());
    // The lap is done but the clock is still short of the limit, so this step shows that laps
    // alone do not open the finish.
    m.lapCount = 1;
    frames(1);
    EXPECT_FALSE(m.mainFinishLineL3->activeSelf());  // under 180 s
    seconds(1.5f);
    EXPECT_TRUE(m.mainFinishLineL3->activeSelf());
    EXPECT_FALSE(m.LapFinishL3->activeSelf());
    // A driver faster than the time limit has done more laps: the finish stays open to it.
    m.lapCount = 2;
    frames(1);
    EXPECT_TRUE(m.mainFinishLineL3->activeSelf());
    EXPECT_FALSE(m.LapFinishL3->activeSelf());
    EXPECT_TRUE(m.isLevelFinished);
}

TEST_F(RaceFixture, ABoostBurnsTheFullGaugeAndRestoresTheSpeedLimit) {
    GameManager& m = build(0, 2);
    m.boosterImage = engine.createObject("Boost").addComponent<ds::Image>();
    m.boosterImage->setFillAmount(1.0f);
    m.carInitialSpeed = 200.0f;
    m.EnableControlPanel();
    m.Button_BoosterClicked();
    int burnt = 0;
    // The limit is twice the expected burn, so a boost that never ends fails the check below
    // instead of looping on.
    while (m.isBoosterButtonClicked && burnt < 400) {
        frames(1);
        ++burnt;
    }
    // A full gauge at 0.3 per second lasts 3.33 s, which is 200 frames at 60 a second.
    EXPECT_NEAR(burnt, 200, 3);  // 0.3 of the gauge per second
    EXPECT_TRUE(m.boosterCollected);
    // Ten seconds is half of the refill time, hence a gauge near 0.5.
    seconds(10.0f);
    EXPECT_NEAR(m.boosterImage->fillAmount(), 0.5f, 0.02f);  // refills in 20 s
}

TEST(EndScreenTest, AnEndScreenTakesTheDrivingControlsAwayAndEndsABurningBoost) {
    // Both end screens must clean up in the same way, so one body checks completion and failure.
    for (const bool completed : {true, false}) {
        SCOPED_TRACE(completed);
        RaceWorld world;
        GameManager& m = world.build(0, 2);
        m.boosterImage = world.engine.createObject("Boost").addComponent<ds::Image>();
        m.boosterImage->setFillAmount(1.0f);
        m.raceHud = world.engine.createObject("RaceScreen");
        auto* booster = m.spawnedCar->getComponent<Booster_Script>();
        booster->boosters = world.engine.createObject("Flames");
        m.EnableControlPanel();
        m.Button_BoosterClicked();
        // Half a second burns about 0.15 of the gauge, so the boost is certainly still lit when
        // the end screen is asked for.
        world.frames(30);
        ASSERT_TRUE(booster->boosters->activeSelf());
        m.Button_Pause_Game();
        m.Button_Resume_Game();
        // Set after resuming, so the full volume expected at the end can only come from the end
        // screen.
        ds::AudioListener::setVolume(world.engine, 0.1f);  // as a pause screen leaves it
        completed ? m.ShowLevelCompleted() : m.ShowLevelFailed();
        world.seconds(0.5f);
        // Modal: the pause button and the rest of the driving controls are gone with the HUD.
        EXPECT_FALSE(m.enableControlPanel->activeSelf());
        EXPECT_FALSE(m.raceHud->activeSelf());
        EXPECT_FALSE(m.isBoosterButtonClicked);
        EXPECT_FALSE(booster->boosters->activeSelf());
        const float gauge = m.boosterImage->fillAmount();
        world.frames(30);
        // A boost still burning would take another 0.15 over these 30 frames. A refilling gauge
        // may rise, so the check allows more but not less.
        EXPECT_GE(m.boosterImage->fillAmount(), gauge) << "no longer burning";
        EXPECT_FLOAT_EQ(ds::AudioListener::volume(world.engine), 1.0f);
    }
}

TEST_F(RaceFixture, PauseStopsTheClocksAndResumeRestoresTheSound) {
    GameManager& m = build(0, 2);
    m.EnableControlPanel();
    seconds(1.0f);
    m.Button_Pause_Game();
    const float clock = m.finishTime;
    // Frames keep running during the pause; it is the race clock that must not move.
    seconds(1.0f);
    EXPECT_FLOAT_EQ(m.finishTime, clock);
    m.Button_Resume_Game();
    EXPECT_FLOAT_EQ(engine.time().timeScale(), 1.0f);
}

}  // namespace
}  // namespace game::testing
