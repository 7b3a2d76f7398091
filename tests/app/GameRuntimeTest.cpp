#include "app/GameRuntime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/audio/AudioHistory.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/input/Input.h"
#include "platform/prefs/PrefStore.h"
#include "scenes/GameScenes.h"

namespace app {
namespace {

std::unique_ptr<GameRuntime> makeRuntime(std::uint64_t seed) {
    RuntimeOptions options;
    options.dataDir = DUNESTRIKE_DATA_DIR;
    options.seed = seed;
    auto created = GameRuntime::create(options);
    EXPECT_TRUE(created.ok()) << created.error().message;
    return created.ok() ? std::move(created.value()) : nullptr;
}

/// Runs frames until the menu is loaded and has started.
bool runToMenu(GameRuntime& runtime) {
    for (int frame = 0; frame < 600; ++frame) {
        runtime.runFrame();
        if (runtime.engine().activeScene().buildIndex() == scenes::SceneList::kMenu) {
            runtime.runFrame();
            return true;
        }
    }
    return false;
}

// Two games in one process, as tests make them: whatever one does stays in its own engine,
// store and input, and ending one leaves the other running.
TEST(GameRuntimeTest, TwoRuntimesInOneProcessShareNothing) {
    std::unique_ptr<GameRuntime> first = makeRuntime(1);
    std::unique_ptr<GameRuntime> second = makeRuntime(2);
    ASSERT_TRUE(first && second);

    // The first game's loading screen loads the menu in its own engine, and its first-start
    // writes go to its own store.
    ASSERT_TRUE(runToMenu(*first));
    EXPECT_NE(second->engine().activeScene().buildIndex(), scenes::SceneList::kMenu);
    EXPECT_FALSE(first->prefs().entries().empty());
    EXPECT_TRUE(second->prefs().entries().empty()) << "the second game has not run a frame";
    EXPECT_EQ(ds::installedInput(first->engine()), &first->input());
    EXPECT_EQ(ds::installedInput(second->engine()), &second->input());
    // Sound too: what the first game plays, and how loud, are its own.
    EXPECT_FALSE(ds::AudioHistory::entries(first->engine()).empty());
    EXPECT_TRUE(ds::AudioHistory::entries(second->engine()).empty());
    ds::AudioListener::setVolume(first->engine(), 0.1f);
    EXPECT_FLOAT_EQ(ds::AudioListener::volume(second->engine()), 1.0f);
    ds::AudioListener::setVolume(first->engine(), 1.0f);

    // Ending the second game takes nothing from the first.
    second.reset();
    EXPECT_EQ(ds::installedInput(first->engine()), &first->input());
    EXPECT_EQ(&ds::prefs(first->engine()), &first->prefs());
    ASSERT_TRUE(first->engine().loadScene(scenes::SceneList::kMenu));
    for (int frame = 0; frame < 10; ++frame) first->runFrame();
    EXPECT_EQ(first->engine().activeScene().buildIndex(), scenes::SceneList::kMenu);

    // And a game started after it runs on its own again.
    std::unique_ptr<GameRuntime> third = makeRuntime(3);
    ASSERT_TRUE(third);
    EXPECT_TRUE(runToMenu(*third));
    EXPECT_EQ(&ds::prefs(third->engine()), &third->prefs());
}

// The forest's day light is its map file's: an edited file reaches the race, and the race
// manager's sky switch on a day track does not put numbers of its own over it.
TEST(GameRuntimeTest, TheForestsDayLightComesFromItsMapFile) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("dunestrike-daylight-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::copy(DUNESTRIKE_DATA_DIR, folder / "data", std::filesystem::copy_options::recursive);
    nlohmann::json forest = nlohmann::json::parse(std::ifstream(folder / "data/maps/forest.json"));
    forest["look"]["ambient"] = 0.9;
    forest["look"]["sunIntensity"] = 1.6;
    std::ofstream(folder / "data/maps/forest.json") << forest.dump(2);

    RuntimeOptions options;
    options.dataDir = folder / "data";
    options.storePath = folder / "store.sqlite";
    auto created = GameRuntime::create(options);
    ASSERT_TRUE(created.ok()) << created.error().message;
    GameRuntime& runtime = *created.value();
    runtime.prefs().setInt("SELECTED_MAP", 0);
    runtime.prefs().setInt("SELECTED_TRACK", 3);
    ASSERT_TRUE(runtime.engine().loadScene(scenes::SceneList::kForest));
    for (int frame = 0; frame < 3; ++frame) runtime.runFrame();
    ASSERT_EQ(runtime.engine().activeScene().buildIndex(), scenes::SceneList::kForest);
    ds::Scene& scene = runtime.engine().activeScene();
    const ds::RenderSettings& sky = scene.service<ds::RenderSettings>();
    const ds::Light* sun = runtime.engine().findActiveObject("Sun")->getComponent<ds::Light>();
    EXPECT_FLOAT_EQ(sky.ambientIntensity, 0.9f);
    EXPECT_FLOAT_EQ(sun->intensity, 1.6f);
    created.value().reset();
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace app
