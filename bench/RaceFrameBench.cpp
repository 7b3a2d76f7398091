// What one frame of a race costs in the window (1280×720 unless `--size=WxH` says otherwise): the race with four cars set up as
// `dunestrike screenshot` sets it up (fixed seed, the fixed simulated step, the autopilot driving
// the player's car), drawn off-screen with no vsync, each frame ended by a swap and glFinish so
// the time is the whole frame: the game's update, the scene walk, every camera, the image effects
// and the interface. Every run draws the same frames; the first ones (shader compiles, uploads,
// pool growth) are not timed. Reports the median and 99th percentile with what was drawn, then
// where the time goes: further frames with each pass waited for (which stalls the pipeline a
// little, so these are not part of the timed ones) give the medians of the shadow map, the
// scene, the image passes (effects and the filtering up to the screen) and the interface;
// `other_ms` is the rest of the median frame (the game's update, the scene walk, the swap).
//
// On Mesa's software renderer the thread count is LP_NUM_THREADS, read when the context is made:
//   build/release/bench/dunestrike_bench --benchmark_filter=RaceFrame
//   LP_NUM_THREADS=2 build/release/bench/dunestrike_bench --benchmark_filter=RaceFrame
//   LP_NUM_THREADS=2 taskset -c 0,1 build/release/bench/dunestrike_bench --size=1920x1080 --benchmark_filter=RaceFrame

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <time.h>

#include <epoxy/gl.h>
#include <fmt/format.h>

#include "app/window/ScreenshotCommand.h"
#include "bench/BenchOptions.h"
#include "tests/support/AllocationCounter.h"
#include "platform/render/gl/GameWindow.h"
#include "platform/render/gl/GlRenderer.h"
#include "race/GameManager.h"
#include "scenes/RaceContent.h"

namespace {

constexpr int kWarmUpFrames = 60;
constexpr int kTimedFrames = 300;  // five simulated seconds of racing
constexpr int kBreakdownFrames = 60;

/// The blurs on: none, the player's motion-blur setting, the boost's blur, or both (a player
/// with the setting on who boosts).
enum Blur : int { kBlurOff = 0, kBlurSetting = 1, kBlurBoost = 2, kBlurBoth = 3 };

const char* blurName(int blur) {
    switch (blur) {
        case kBlurSetting: return "setting";
        case kBlurBoost: return "boost";
        case kBlurBoth: return "setting+boost";
        default: return "off";
    }
}

std::string dataDirectory() { return scenes::RaceContent::dataDirectory().string(); }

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

/// What a frame drew besides the screen's cameras, by FrameStats: an image camera's picture (the
/// minimap) is 1, the shadow map 2, both 3.
constexpr const char* kKindNames[4] = {"plain", "minimap", "shadow", "minimap+shadow"};

/// One line a frame: the benchmark's name, the frame's number among the timed ones, its
/// milliseconds and its kind. Appended, so that repetitions line up frame by frame.
bool appendFrameLog(const std::string& path, const std::string& benchmark, const std::vector<double>& milliseconds,
                    const std::vector<int>& kinds) {
    std::FILE* file = std::fopen(path.c_str(), "a");
    if (file == nullptr) return false;
    for (std::size_t i = 0; i < milliseconds.size(); ++i) {
        std::fprintf(file, "%s %zu %.3f %s\n", benchmark.c_str(), i, milliseconds[i], kKindNames[kinds[i]]);
    }
    return std::fclose(file) == 0;
}

/// Arguments: map 0..2, blur (0 off, 1 the player's motion-blur setting, 2 the boost's blur, 3
/// both), quality (ds::RenderQuality: 0 low, 1 medium, 2 high).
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
    options.size = bench::frameSize();
    options.motionBlur = blur == kBlurSetting || blur == kBlurBoth ? 1 : 0;
    options.boost = blur == kBlurBoost || blur == kBlurBoth;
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
    // The same frames by what they drew besides the scene: the minimap, the shadow map, both or
    // neither. Where some frames draw more, the slow tail is theirs.
    std::vector<double> byKind[4];
    std::vector<int> kinds;
    kinds.reserve(kTimedFrames);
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
        kinds.push_back((stats.targetCamerasDrawn > 0 ? 1 : 0) + (stats.shadowMapRedrawn ? 2 : 0));
        byKind[kinds.back()].push_back(milliseconds.back());
    }
    const double cpuSeconds = processCpuSeconds() - cpuBefore;
    const auto allocations = static_cast<double>(ds::test::allocationCount() - allocationsBefore);
    if (!bench::frameLog().empty() && !appendFrameLog(bench::frameLog(), fmt::format("RaceFrame/map:{}/blur:{}/quality:{}", map, blur, state.range(2)), milliseconds, kinds)) {
        state.SkipWithError(("cannot append to " + bench::frameLog()).c_str());
        return;
    }
    const double median = percentile(milliseconds, 0.5);
    state.counters["median_ms"] = median;
    // The whole game's, not only the renderer's.
    state.counters["allocs_per_frame"] = allocations / static_cast<double>(std::max<std::size_t>(1, milliseconds.size()));
    state.counters["all_threads_cpu_ms"] = cpuSeconds * 1000.0 / static_cast<double>(std::max<std::size_t>(1, milliseconds.size()));
    state.counters["p99_ms"] = percentile(milliseconds, 0.99);
    // Each kind's median and 99th percentile and its share of the frames (only kinds that occur).
    for (int kind = 0; kind < 4; ++kind) {
        if (byKind[kind].empty()) continue;
        const std::string name = kKindNames[kind];
        state.counters[name + "_median_ms"] = percentile(byKind[kind], 0.5);
        state.counters[name + "_p99_ms"] = percentile(byKind[kind], 0.99);
        state.counters[name + "_frames"] = static_cast<double>(byKind[kind].size());
    }
    // The busiest frame's budget (the view changes as the cars go round).
    state.counters["triangles"] = static_cast<double>(most.triangles);
    state.counters["draws"] = most.drawCalls;
    state.counters["passes"] = most.passes;
    state.counters["shadow_map"] = most.shadowMapSize;

    // Where the time goes, pass by pass.
    renderer.setPassTiming(true);
    std::vector<double> shadow, scene, effects, interface;
    for (int i = 0; i < kBreakdownFrames; ++i) {
        frame();
        const ds::GlRenderer::FrameStats& stats = renderer.lastFrameStats();
        shadow.push_back(stats.shadowMs);
        scene.push_back(stats.sceneMs);
        effects.push_back(stats.effectsMs);
        interface.push_back(stats.interfaceMs);
    }
    renderer.setPassTiming(false);
    const double passes = percentile(shadow, 0.5) + percentile(scene, 0.5) + percentile(effects, 0.5) +
                          percentile(interface, 0.5);
    state.counters["shadow_ms"] = percentile(shadow, 0.5);
    state.counters["scene_ms"] = percentile(scene, 0.5);
    state.counters["effects_ms"] = percentile(effects, 0.5);
    state.counters["interface_ms"] = percentile(interface, 0.5);
    state.counters["other_ms"] = std::max(0.0, median - passes);
    const ds::GlRenderer::FrameStats& last = renderer.lastFrameStats();
    state.SetLabel(fmt::format("{}x{} scene {}x{} {} threads={} blur={} quality={}", renderer.viewportWidth(),
                               renderer.viewportHeight(), last.sceneWidth, last.sceneHeight,
                               reinterpret_cast<const char*>(glGetString(GL_RENDERER)), threadsLabel(),
                               blurName(blur), ds::renderQualityName(quality)));
}
// The forest at each quality and blur, and the other two maps at the default quality.
BENCHMARK(BM_RaceFrame)
    ->ArgNames({"map", "blur", "quality"})
    ->ArgsProduct({{0}, {kBlurOff, kBlurSetting, kBlurBoost, kBlurBoth}, {0, 1, 2}})
    ->Args({1, kBlurOff, 0})
    ->Args({2, kBlurOff, 0})
    ->Iterations(kTimedFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
