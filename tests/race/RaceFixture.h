/*
 * Builds a complete race scene in code so that race logic can be tested frame by frame without
 * assets or saved files. A test may first seed the in-memory store or replace the configure hook;
 * build then records the selected map and track, creates and wires the objects, lets the hook
 * adjust them and runs one frame. After that the test advances time with frames or seconds and
 * inspects the scene through the manager, wallet and car counters. These accessors depend on build
 * having run.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "garage/CoinsManager.h"
#include "platform/core/Engine.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiPulse.h"
#include "race/GameManager.h"
#include "race/LevelFail_Objective.h"
#include "race/Level_Objective_AI.h"
#include "race/Level_Objective_Rewards.h"
#include "race/Track_Controller.h"
#include "track/Booster_Script.h"
#include "track/CarFinishLine.h"
#include "track/Speedometer.h"
#include "track/Vehicle_Obstacle.h"

namespace game::testing {

// A fixed step keeps runs repeatable: 60 frames make about one second of game time, however fast
// the test machine is.
constexpr float kFrame = 1.0f / 60.0f;

/// A race manager in a small scene: the seven groups with their labels, the row templates and
/// holders, a wallet, one track object per slot with a finish line, and a car template that
/// carries the counters the objectives read. No physics: nothing here needs a moving car.
struct RaceWorld {
    // Members are initialised before this body runs, so both the engine and the store exist here.
    RaceWorld() { ds::installPrefs(engine, store.get()); }
    // Runs before any member is destroyed, so the store is detached before engine teardown begins.
    ~RaceWorld() { ds::installPrefs(engine, nullptr); }
    // The engine is given the address of this object's store, and manager and wallet point into
    // this object's engine, so a copy could not stand on its own.
    RaceWorld(const RaceWorld&) = delete;
    RaceWorld& operator=(const RaceWorld&) = delete;

    static ds::Text& label(ds::Engine& engine, const std::string& name, ds::SceneObject* parent = nullptr) {
        return engine.createObject(name, parent).addComponent<ds::Text>();
    }

    /// Builds the scene for `map`/`track` (written to the store first) and starts it.
    GameManager& build(int map, int track) {
        // The selection goes into the store before any scene object exists, so components find it
        // there whenever they first read it.
        store->setInt("SELECTED_MAP", map);
        store->setInt("SELECTED_TRACK", track);
        {
            // The batch lasts until the inner brace closes, just before runFrame, so all fields
            // are wired and configure has run by the first frame.
            ds::Engine::ConstructionBatch batch(engine);
            ds::SceneObject& walletObject = engine.createObject("Wallet");
            wallet = &walletObject.addComponent<CoinsManager>();
            // Seed or check stored balances under these same two names.
            wallet->totalCoinKey = "TotalCoins";
            wallet->totalCreditKey = "TotalCredits";

            // Templates are registered ahead of the manager because the find calls below look them
            // up by name.
            engine.templates().add("TestCar", [](ds::Scene& scene) -> ds::SceneObject& {
                ds::SceneObject& car = scene.createObject("Car");
                // The counters sit on the car's root object, which is where carCounters looks for
                // them.
                car.addComponent<Vehicle_Obstacle>();
                car.addComponent<Booster_Script>();
                return car;
            });
            engine.templates().add("TestObjectiveRow", [](ds::Scene& scene) -> ds::SceneObject& {
                ds::SceneObject& row = scene.createObject("ObjectiveRow");
                // The text references are set by hand, each to a child of the new row, so rows
                // made from this template do not share labels.
                auto& r = row.addComponent<Level_Objective_Rewards>();
                r.levelObjectText = scene.createObject("Name", &row).addComponent<ds::Text>();
                r.levelObjectivePlayerValue = scene.createObject("Value", &row).addComponent<ds::Text>();
                r.coinRewardText = scene.createObject("Coins", &row).addComponent<ds::Text>();
                r.creditRewardText = scene.createObject("Credits", &row).addComponent<ds::Text>();
                return row;
            });
            engine.templates().add("TestRaceRow", [](ds::Scene& scene) -> ds::SceneObject& {
                ds::SceneObject& row = scene.createObject("RaceRow");
                auto& r = row.addComponent<Level_Objective_AI>();
                r.position = scene.createObject("Position", &row).addComponent<ds::Text>();
                r.playerName = scene.createObject("Name", &row).addComponent<ds::Text>();
                r.timerText = scene.createObject("Time", &row).addComponent<ds::Text>();
                r.coinRewardText = scene.createObject("Coins", &row).addComponent<ds::Text>();
                r.creditRewardText = scene.createObject("Credits", &row).addComponent<ds::Text>();
                return row;
            });
            engine.templates().add("TestFailRow", [](ds::Scene& scene) -> ds::SceneObject& {
                ds::SceneObject& row = scene.createObject("FailRow");
                auto& r = row.addComponent<LevelFail_Objective>();
                r.levelFailObjectText = scene.createObject("Name", &row).addComponent<ds::Text>();
                r.levelFailObjectivePlayerValue = scene.createObject("Value", &row).addComponent<ds::Text>();
                r.checkMarkImage = scene.createObject("Mark", &row).addComponent<ds::Image>();
                return row;
            });

            ds::SceneObject& managerObject = engine.createObject("GameManager");
            manager = &managerObject.addComponent<GameManager>();
            GameManager& m = *manager;
            // With a single entry, index 0 is the one valid car choice.
            m.carPrefabs = {ds::TemplateRef{engine.templates().find("TestCar")}};
            m.levelObjectiveReward = ds::TemplateRef{engine.templates().find("TestObjectiveRow")};
            m.levelComplete_AIPrefab = ds::TemplateRef{engine.templates().find("TestRaceRow")};
            m.levelFailObjectivePrefab = ds::TemplateRef{engine.templates().find("TestFailRow")};
            // Two distinct names let a test tell which mark a row was given.
            m.tickSprite = "tick";
            m.crossSprite = "cross";
            m.levelObjectiveHolder = engine.createObject("CompleteRows");
            m.levelFailObjectiveHolder = engine.createObject("FailRows");
            m.showLevelCompleteGO = engine.createObject("LevelComplete");
            m.showLevelFailedGO = engine.createObject("LevelFailed");
            // Both result panels begin hidden, so finding one active later means something
            // switched it on.
            m.showLevelCompleteGO->setActive(false);
            m.showLevelFailedGO->setActive(false);
            m.enableControlPanel = engine.createObject("ControlPanel");
            m.enableControlPanel->setActive(false);
            m.nextButtonLC = engine.createObject("NextButton");
            ds::SceneObject& hud = engine.createObject("Objectives");
            // The array holds the addresses of the manager's own fields, so assigning through it
            // fills them: i = 0 creates "level_1Objectives" and stores it in level_1Objectives.
            ds::Ref<ds::SceneObject>* groups[] = {&m.level_1Objectives, &m.level_2Objectives, &m.level_3Objectives,
                                                  &m.level_4Objectives, &m.level_5Objectives, &m.level_6Objectives,
                                                  &m.level_7Objectives};
            for (int i = 0; i < 7; ++i) {
                ds::SceneObject& g = engine.createObject("level_" + std::to_string(i + 1) + "Objectives", &hud);
                g.setActive(false);
                *groups[i] = g;
            }
            m.bestTimeText = label(engine, "BestTime");
            m.cpuBestTimeText = label(engine, "CpuBestTime");
            m.timeTrailText = label(engine, "TimeTrail");
            m.timeTrailText->object().addComponent<ds::UiPulse>().setEnabled(false);
            m.ObstacleCountText = label(engine, "ObstacleCount");
            m.destroyCountText = label(engine, "DestroyCount");
            m.topSpeedValueText = label(engine, "TopSpeed");
            m.totalCarsText = label(engine, "TotalCars");
            m.finishTimerText = label(engine, "FinishTimer");
            m.lapCountText = label(engine, "LapCount");
            m.LapHolder = engine.createObject("LapHolder");
            m.speedometer = engine.createObject("Speedometer").addComponent<Speedometer>();
            // The same component as the wallet member, so a test sees the balances the manager
            // works with.
            m.coinManager = *wallet;
            ds::SceneObject& tracks = engine.createObject("Tracks");
            // Slots are added in order, which keeps a controller's position in track_Controller
            // equal to its finish line's levelIndex.
            for (int t = 0; t < 6; ++t) {
                ds::SceneObject& trackObject = engine.createObject("Track" + std::to_string(t), &tracks);
                auto& controller = trackObject.addComponent<Track_Controller>();
                controller.SpawnPoint = engine.createObject("Spawn", &trackObject);
                ds::SceneObject& finish = engine.createObject("Finish", &trackObject);
                auto& line = finish.addComponent<CarFinishLine>();
                line.mapIndex = map;
                line.levelIndex = t;
                // Asks the game's own rule whether this slot is a race, so the scene cannot
                // disagree with it.
                line.isAI_Level = CarFinishLine::isRaceLevel(map, t);
                m.track_Controller.emplace_back(controller);
                trackObject.setActive(false);
                // Slots count from zero while the field names count from one: t = 2 fills the L3
                // pair and t = 5 the L6 pair.
                if (t == 2) {
                    m.mainFinishLineL3 = finish;
                    m.LapFinishL3 = engine.createObject("Lap", &trackObject);
                }
                if (t == 5) {
                    m.mainFinishLineL6 = finish;
                    m.LapFinishL6 = engine.createObject("Lap", &trackObject);
                }
            }
            // Called last in the batch, so a test's values replace the defaults set above.
            configure(m);
        }
        // The first frame runs here, so the caller receives a manager that has already started.
        engine.runFrame(kFrame);
        return *manager;
    }

    /// Scene values a test sets before the start (override to change them).
    std::function<void(GameManager&)> configure = [](GameManager&) {};

    void frames(int count) {
        for (int i = 0; i < count; ++i) engine.runFrame(kFrame);
    }
    // Cuts to whole frames and adds one so the time is covered: 0.11 s is 6.6 frames, giving 6 + 1
    // = 7. Zero seconds still runs one frame.
    void seconds(float s) { frames(static_cast<int>(s / kFrame) + 1); }

    // Needs a car already spawned by the manager; neither pointer is checked.
    Vehicle_Obstacle& carCounters() { return *manager->spawnedCar->getComponent<Vehicle_Obstacle>(); }

    // Declared before the engine, so it is destroyed after it.
    std::unique_ptr<ds::PrefStore> store = ds::PrefStore::inMemory();
    ds::Engine engine;
    // Null until build, and not owned: the engine's scene holds the component.
    GameManager* manager = nullptr;
    CoinsManager* wallet = nullptr;
};

// GoogleTest constructs a new fixture for each test, so store, engine and scene are not carried
// from one to the next. RaceWorld can also be used without it.
struct RaceFixture : ::testing::Test, RaceWorld {};

}  // namespace game::testing
