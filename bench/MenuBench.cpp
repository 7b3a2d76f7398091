#include <benchmark/benchmark.h>

#include <memory>

#include "tests/support/AllocationCounter.h"
#include "garage/Vehicle_Selection.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/prefs/PrefStore.h"
#include "scenes/GameScenes.h"
#include "scenes/SceneSettings.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

/// The game's scenes over an in-memory store, headless, with the builders' own settings.
struct HeadlessGame {
    HeadlessGame() {
        ds::Log::setEchoEnabled(false);
        ds::installPrefs(engine, store.get());
        ds::installInput(engine, &input);
        engine.addSystem(input);
        scenes::registerGameScenes(engine, settings);
    }
    ~HeadlessGame() { ds::installInput(engine, nullptr); }
    void loadMenu() {
        engine.loadScene(1);
        engine.runFrame(kFrame);  // the frame that performs the load
        engine.runFrame(kFrame);  // the first frame of the menu: every component starts
    }

    std::unique_ptr<ds::PrefStore> store = ds::PrefStore::inMemory();
    ds::Input input;
    ds::Engine engine;
    scenes::SceneSettings settings;
};

void menuLoadToFirstFrame(benchmark::State& state) {
    HeadlessGame game;
    game.loadMenu();
    for (auto _ : state) game.loadMenu();
    benchmark::DoNotOptimize(game.engine.findObjectOfType<game::Vehicle_Selection>());
}
BENCHMARK(menuLoadToFirstFrame)->Unit(benchmark::kMillisecond);

void nextCar(benchmark::State& state) {
    HeadlessGame game;
    game.loadMenu();
    game::Vehicle_Selection* chooser = game.engine.findObjectOfType<game::Vehicle_Selection>();
    bool forward = true;
    const std::uint64_t allocationsBefore = ds::test::allocationCount();
    std::uint64_t steps = 0;
    for (auto _ : state) {
        // Old car destroyed, new one made with its customisation applied.
        if (forward) {
            chooser->NextCar();
        } else {
            chooser->PrevCar();
        }
        forward = !forward;
        ++steps;
        state.PauseTiming();
        game.engine.runFrame(kFrame);  // frees the car given up
        state.ResumeTiming();
    }
    state.counters["allocations_per_step"] = benchmark::Counter(
        static_cast<double>(ds::test::allocationCount() - allocationsBefore) / static_cast<double>(steps > 0 ? steps : 1));
    benchmark::DoNotOptimize(chooser->ID);
}
BENCHMARK(nextCar)->Unit(benchmark::kMicrosecond);

}  // namespace
