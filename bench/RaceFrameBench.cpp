// What one frame of a race costs in the window at 1280×720: the race with four cars set up as
// `dunestrike screenshot` sets it up (fixed seed, the fixed simulated step, the autopilot driving
// the player's car), drawn off-screen with no vsync, each frame ended by a swap and glFinish so
// the time is the whole frame: the game's update, the scene walk, every camera, the image effects
// and the interface. Every run draws the same frames; the first ones (shader compiles, uploads,
// pool growth) are not timed. Reports the median and 99th percentile with what was drawn.
//
// On Mesa's software renderer the thread count is LP_NUM_THREADS, read when the context is made:
//   build/release/bench/dunestrike_bench --benchmark_filter=RaceFrame
//   LP_NUM_THREADS=2 build/release/bench/dunestrike_bench --benchmark_filter=RaceFrame

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <time.h>

#include <epoxy/gl.h>
#include <fmt/format.h>

#include "app/ScreenshotCommand.h"
#include "tests/support/AllocationCounter.h"
#include "platform/render/gl/GameWindow.h"
#include "platform/render/gl/GlRenderer.h"
#include "race/GameManager.h"

namespace {

constexpr int kWarmUpFrames = 60;
constexpr int kTimedFrames = 300;  // five simulated seconds of racing

enum Blur : int { kBlurOff = 0, kBlurSetting = 1, kBlurBoost = 2 };

std::string dataDirectory() {
    if (const char* fromEnvironment = std::getenv("DUNESTRIKE_DATA"); fromEnvironment && *fromEnvironment) {
        return fromEnvironment;
    }
    return DUNESTRIKE_DATA_DIR;
}

/// What the software renderer runs on: LP_NUM_THREADS, else its default of one thread per CPU.
std::string threadsLabel() {
    if (const char* threads = std::getenv("LP_NUM_THREADS"); threads && *threads) return threads;
    return fmt::format("default ({} CPUs)", std::thread::hardware_concurrency());
}

/// CPU seconds used by every thread of the process: the work of a frame, the software renderer's
/// threads included, which other load on the machine stretches far less than the wall clock.
double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double percentile(std::vector<double> sorted, double fraction) {
    if (sorted.empty()) return 0.0;
    std::sort(sorted.begin(), sorted.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(index, sorted.size() - 1)];
}

/// Arguments: map 0..2, blur (0 off, 1 the player's motion-blur setting, 2 the boost's blur),
/// quality (ds::RenderQuality: 0 low, 1 medium, 2 high).
void BM_RaceFrame(benchmark::State& state) {
    const auto map = static_cast<int>(state.range(0));
    const auto blur = static_cast<int>(state.range(1));
    const auto quality = static_cast<ds::RenderQuality>(state.range(2));
    setenv("SDL_VIDEODRIVER", "offscreen", 0);

    app::RuntimeOptions runtimeOptions;
    runtimeOptions.dataDir = dataDirectory();
    runtimeOptions.seed = 7;
    app::ScreenshotOptions options;
    options.scene = std::to_string(game::GameManager::sceneOfMap(map));
    options.track = 0;
    options.seconds = 4.0;  // past the countdown, the cars under way
    options.motionBlur = blur == kBlurSetting ? 1 : 0;
    options.boost = blur == kBlurBoost;
    auto prepared = app::prepareScreenshot(runtimeOptions, options);
    if (!prepared.ok()) {
        state.SkipWithError(prepared.error().message.c_str());
        return;
    }
    app::ScreenshotSession& session = prepared.value();
    app::GameRuntime& runtime = *session.runtime;
    ds::GameWindow& window = *session.window;
    ds::GlRenderer& renderer = window.renderer();
    renderer.setQuality(quality);
    renderer.setDrawing(true);
    const auto frame = [&] {
        runtime.runFrame();
        window.present();
        glFinish();
    };
    for (int i = 0; i < kWarmUpFrames; ++i) frame();

    std::vector<double> milliseconds;
    milliseconds.reserve(kTimedFrames);
    ds::GlRenderer::FrameStats most;
    const double cpuBefore = processCpuSeconds();
    const std::uint64_t allocationsBefore = ds::test::allocationCount();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        milliseconds.push_back(took.count() * 1000.0);
        const ds::GlRenderer::FrameStats& stats = renderer.lastFrameStats();
        if (stats.triangles > most.triangles) most = stats;
    }
    const double cpuSeconds = processCpuSeconds() - cpuBefore;
    const auto allocations = static_cast<double>(ds::test::allocationCount() - allocationsBefore);
    state.counters["median_ms"] = percentile(milliseconds, 0.5);
    // The whole game's, not only the renderer's.
    state.counters["allocs_per_frame"] = allocations / static_cast<double>(std::max<std::size_t>(1, milliseconds.size()));
    state.counters["all_threads_cpu_ms"] = cpuSeconds * 1000.0 / static_cast<double>(std::max<std::size_t>(1, milliseconds.size()));
    state.counters["p99_ms"] = percentile(milliseconds, 0.99);
    // The busiest frame's budget (the view changes as the cars go round).
    state.counters["triangles"] = static_cast<double>(most.triangles);
    state.counters["draws"] = most.drawCalls;
    state.counters["passes"] = most.passes;
    state.counters["shadow_map"] = most.shadowMapSize;
    state.SetLabel(fmt::format("{}x{} {} threads={} blur={} quality={}", renderer.viewportWidth(),
                               renderer.viewportHeight(), reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                               threadsLabel(), blur == kBlurOff ? "off" : blur == kBlurSetting ? "setting" : "boost",
                               ds::renderQualityName(quality)));
}
// The forest at each quality and blur, and the other two maps at the default quality.
BENCHMARK(BM_RaceFrame)
    ->ArgNames({"map", "blur", "quality"})
    ->ArgsProduct({{0}, {kBlurOff, kBlurSetting, kBlurBoost}, {0, 1, 2}})
    ->Args({1, kBlurOff, 0})
    ->Args({2, kBlurOff, 0})
    ->Iterations(kTimedFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
