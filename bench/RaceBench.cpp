// A headless race on the test course: how fast the game simulates it, and what one physics step
// of four cars costs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

#include "ai/AiCarContrtoller.h"
#include "app/RaceStart.h"
#include "tests/support/AllocationCounter.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/BulletHeap.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsTimings.h"
#include "platform/vehicle/Autopilot.h"
#include "scenes/AiCarTemplate.h"
#include "scenes/PlayerCarTemplate.h"
#include "scenes/RaceContent.h"
#include "scenes/TestCourse.h"
#include "scenes/TestLapCounter.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

/// Three AI cars and the player's car under the autopilot on the test course, released.
struct Race {
    ds::Input input;
    ds::Engine engine{ds::Engine::Options{.seed = 7}};
    scenes::TestCourse course;
    std::vector<scenes::TestLapCounter*> counters;

    Race() {
        ds::installInput(engine, &input);
        engine.addSystem(input);
        const ds::Template& ai = scenes::AiCarTemplate::registerWith(engine);
        const ds::Template& player = scenes::PlayerCarTemplate::registerWith(engine);
        course = scenes::TestCourse::build(engine.activeScene());
        std::vector<ds::SceneObject*> aiCars;
        for (int slot = 0; slot < 4; ++slot) {
            const bool isPlayer = slot == 3;
            ds::SceneObject& car =
                engine.instantiate(isPlayer ? player : ai, course.spawnPosition(slot), course.spawnRotation());
            if (isPlayer) {
                auto* pilot = car.getComponent<ds::Autopilot>();
                pilot->setRacingLine(course.racingLine());
                pilot->setEngaged(true);
            } else {
                scenes::AiCarTemplate::lead(engine.activeScene(), car, course.racingLine());
                aiCars.push_back(&car);
            }
            auto& counter = engine.createObject("Laps").addComponent<scenes::TestLapCounter>();
            counter.car = car;
            counter.setCourse(course.racingLine(), scenes::TestCourse::kStartLineDistance);
            counters.push_back(&counter);
        }
        for (int i = 0; i < 60; ++i) engine.runFrame(kFrame);
        for (ds::SceneObject* car : aiCars) scenes::AiCarTemplate::release(*car);
    }
    ~Race() { ds::installInput(engine, nullptr); }

    bool finished(int laps) const {
        for (const auto* c : counters) {
            if (c->lapCount < laps) return false;
        }
        return true;
    }
};

/// Simulated seconds per wall second for a whole 3-lap race of 4 cars.
void BM_ThreeLapRaceOfFourCars(benchmark::State& state) {
    double simulated = 0.0;
    double wall = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto race = std::make_unique<Race>();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        int frames = 0;
        while (!race->finished(3) && frames < 60 * 200) {
            race->engine.runFrame(kFrame);
            ++frames;
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        simulated += frames * static_cast<double>(kFrame);
        benchmark::DoNotOptimize(race->counters.front()->lapCount);
        state.PauseTiming();
        race.reset();
        state.ResumeTiming();
    }
    state.counters["simulated_s_per_wall_s"] = wall > 0.0 ? simulated / wall : 0.0;
    state.counters["race_simulated_s"] = simulated / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ThreeLapRaceOfFourCars)->Unit(benchmark::kMillisecond)->Iterations(3);

/// Microseconds of CPU per physics step by phase, as counters. The rays are made by game
/// components, so "game" is the frame less the physics step and the rays: components' own work
/// and the engine's passes. The phases' own clock reads (ten a step, two a ray) are left out.
void reportPhases(benchmark::State& state, const ds::detail::PhysicsTimings& timings, double cpu,
                  std::uint64_t allocations, std::uint64_t bulletAllocations) {
    using Clock = ds::detail::PhysicsTimings;
    const double steps = static_cast<double>(std::max<std::uint64_t>(timings.steps, 1));
    const double perStep = 1e6 / steps;
    const double physics = timings.sync + timings.collision + timings.solver + timings.integrate + timings.writeBack;
    state.counters["allocs_per_step"] = benchmark::Counter(static_cast<double>(allocations) / steps);
    state.counters["us_rays"] = timings.rays * perStep;
    state.counters["rays_per_step"] = static_cast<double>(timings.rayCount) / steps;
    state.counters["us_contacts"] = timings.collision * perStep;
    state.counters["us_solver"] = timings.solver * perStep;
    state.counters["us_integrate"] = timings.integrate * perStep;
    state.counters["us_bookkeeping"] = (timings.sync + timings.writeBack) * perStep;
    const double reads = Clock::clockCost() * (10.0 * steps + 2.0 * static_cast<double>(timings.rayCount));
    state.counters["us_game"] = std::max(0.0, cpu - physics - timings.rays - reads) * perStep;
    state.counters["us_frame"] = (cpu - reads) * perStep;
    // Bullet's own blocks (through the physics layer's heap, not operator new).
    state.counters["bullet_allocs_per_step"] = benchmark::Counter(static_cast<double>(bulletAllocations) / steps);
}

/// Runs `frame` once per iteration with the phases timed (one frame of 0.02 s is exactly one
/// step), and reports them.
template <class Frame>
void timePhases(benchmark::State& state, Frame&& frame) {
    const std::uint64_t before = ds::test::allocationCount();
    const std::uint64_t bulletBefore = ds::detail::BulletHeap::systemAllocations();
    ds::detail::PhysicsTimings& timings = ds::detail::PhysicsTimings::current();
    timings.enabled = true;
    timings.reset();
    // This thread's CPU time, as the phases are timed: other engineers' builds on the machine
    // stretch wall time but not this.
    using Clock = ds::detail::PhysicsTimings;
    double cpu = 0;
    for (auto _ : state) {
        const double start = Clock::now();
        frame();
        cpu += Clock::since(start);
    }
    timings.enabled = false;
    reportPhases(state, timings, cpu, ds::test::allocationCount() - before,
                 ds::detail::BulletHeap::systemAllocations() - bulletBefore);
}

/// One physics step of the race in full flight: 4 car bodies, 12 wheel spheres on joints and
/// their rays, on the small test course.
void BM_RacePhysicsStep(benchmark::State& state) {
    Race race;
    for (int i = 0; i < 600; ++i) race.engine.runFrame(kFrame);  // everyone up to speed
    timePhases(state, [&] { race.engine.runFrame(ds::Time::kFixedDeltaTime); });
}
BENCHMARK(BM_RacePhysicsStep)->Unit(benchmark::kMicrosecond);

/// One physics step of the game's own 4-car race on map 2 track 5, the race the whole-process
/// speed is measured on: map-wide road and wall meshes, the rivals' sensors, the whole scene.
void BM_MapRacePhysicsStep(benchmark::State& state) {
    char folder[] = "/tmp/dunestrike-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder for the store");
        return;
    }
    {
        app::RuntimeOptions options;
        options.dataDir = scenes::RaceContent::dataDirectory();
        options.storePath = std::filesystem::path(folder) / "store.sqlite";
        options.seed = 7;
        std::ostringstream err;
        auto game = app::openHeadlessGame(options, err);
        if (!game) {
            state.SkipWithError(err.str().c_str());
        } else if (const ds::Status started = app::startRace(*game->runtime, 2, 5, true); !started.ok()) {
            state.SkipWithError(started.error().message.c_str());
        } else {
            app::GameRuntime& runtime = *game->runtime;
            for (int i = 0; i < 1800; ++i) runtime.runFrame();  // 30 s in: the field strung out
            timePhases(state, [&] { runtime.runFrame(ds::Time::kFixedDeltaTime); });
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_MapRacePhysicsStep)->Unit(benchmark::kMicrosecond);

}  // namespace
