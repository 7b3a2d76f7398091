#include "app/window/PlayCommand.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <thread>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "app/Arguments.h"
#include "app/window/PlayConfig.h"
#include "app/SaveNotice.h"
#include "app/window/ScreenshotCommand.h"
#include "app/UiTrace.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/al/OpenAlBackend.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/gl/GameWindow.h"
#include "platform/render/gl/GlRenderer.h"
#include "scenes/RaceContent.h"

namespace app {

namespace {

/// A frame never advances the game by more than this, however long the stall before it.
constexpr double kMaxFrameSeconds = 0.1;
/// Frame rate while the application is paused (minimised, focus lost): nothing is drawn.
constexpr double kPausedFramesPerSecond = 10.0;

}  // namespace

void addPlayOptions(CLI::App& play, PlayOptions& options) {
    play.add_option("--size", options.size, "window size WxH (default: the settings file's, else 1280x720)");
    play.add_flag("--fullscreen", options.fullscreen, "start in borderless fullscreen (F11 or Alt+Enter switches)");
    play.add_flag("--no-vsync", options.noVsync, "do not wait for the display's refresh");
    play.add_flag("--trace-ui", options.traceUi,
                  "print scene loads, clickable buttons with their screen rectangles, and presses (for tools)");
}

int runPlay(const RuntimeOptions& runtimeOptions, const PlayOptions& options, std::ostream& out, std::ostream& err,
            bool (*stopRequested)()) {
    // Settings beside the store; an in-memory store has none and uses the defaults.
    std::vector<std::string> warnings;
    PlayConfig config = runtimeOptions.storePath.empty()
                            ? PlayConfig{}
                            : PlayConfig::load(runtimeOptions.storePath.parent_path() / PlayConfig::kFileName, warnings);
    for (const std::string& warning : warnings) err << fmt::format("dunestrike: {}\n", warning);
    std::pair<int, int> windowSize{config.width, config.height};
    if (!options.size.empty()) {
        auto size = parseWindowSize(options.size);
        if (!size.ok()) {
            err << fmt::format("dunestrike: {}\n", size.error().message);
            return kExitBadInput;
        }
        windowSize = size.value();
    }
    auto content = GameRuntime::readContent(runtimeOptions.dataDir);
    if (!content.ok()) {
        err << fmt::format("dunestrike: {}\n", content.error().message);
        return kExitBadInput;
    }

    RuntimeOptions windowed = runtimeOptions;
    windowed.headless = false;  // the system clock; ads close by the player; links may open
    // Declared before the game, so the engine never outlives the notice it draws.
    std::unique_ptr<SaveNotice> saveNotice;
    auto created = GameRuntime::create(windowed, std::move(content).value());
    if (!created.ok()) {
        err << fmt::format("dunestrike: {}\n", created.error().message);
        return kExitBadInput;
    }
    GameRuntime& runtime = *created.value();
    saveNotice = std::make_unique<SaveNotice>(runtime.prefs());
    runtime.engine().addSystem(*saveNotice);
    config.applyTo(runtime.input());
    ds::WindowOptions windowOptions;
    windowOptions.width = windowSize.first;
    windowOptions.height = windowSize.second;
    windowOptions.fullscreen = options.fullscreen || config.fullscreen;
    windowOptions.vsync = config.vsync && !options.noVsync;
    auto opened = ds::GameWindow::open(runtime.engine(), runtime.input(), runtime.ui(), windowOptions);
    if (!opened.ok()) {
        err << fmt::format("dunestrike: {}\n", opened.error().message);
        return kExitBadInput;
    }
    ds::GameWindow& window = *opened.value();
    window.renderer().setQuality(config.quality);
    // Sound only in a window: OpenAL when there is a device, else silence and one line on the log.
    runtime.audio().setBackend(ds::openAudioBackend());
    ds::Engine& engine = runtime.engine();
    std::optional<UiTrace> trace;
    if (options.traceUi) {
        trace.emplace(runtime.ui(), out, [&window](ds::Vec2 pixel) { return window.window().screenPointOf(pixel); });
        engine.addSystem(*trace);
        trace->sceneLoaded(engine, engine.activeScene());
    }

    // The size the player last gave the window. A fullscreen window has the desktop's size,
    // which must never become the saved window size.
    std::pair<int, int> windowedSize = windowSize;
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    auto nextFrame = last;
    while (!engine.quitRequested() && (stopRequested == nullptr || !stopRequested())) {
        if (!window.pumpEvents()) break;
        if (!window.window().fullscreen()) windowedSize = window.window().pointSize();
        const auto now = Clock::now();
        const double elapsed = std::min(std::chrono::duration<double>(now - last).count(), kMaxFrameSeconds);
        last = now;
        runtime.runFrame(static_cast<float>(elapsed));
        if (!engine.applicationPaused()) window.present();

        // Pace to the target rate whatever vsync or the monitor does; without a target, vsync paces.
        const int target = engine.time().targetFrameRate();
        const double framesPerSecond = engine.applicationPaused() ? kPausedFramesPerSecond
                                       : target > 0               ? static_cast<double>(target)
                                                                  : 0.0;
        if (framesPerSecond > 0.0) {
            nextFrame += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / framesPerSecond));
            const auto wake = Clock::now();
            // Behind by more than a frame (a stall): start counting again from now.
            if (nextFrame < wake) nextFrame = wake;
            std::this_thread::sleep_until(nextFrame);
        } else {
            nextFrame = Clock::now();
        }
    }
    if (trace) engine.removeSystem(*trace);
    runtime.prefs().flush();
    // What the player changed in the window (fullscreen switched, window resized) is kept,
    // touching only those lines of the file.
    if (!runtimeOptions.storePath.empty()) {
        if (window.window().fullscreen() != windowOptions.fullscreen) {
            config.set("fullscreen", window.window().fullscreen() ? "true" : "false");
        }
        if (windowedSize != windowSize) config.set("window", fmt::format("{}x{}", windowedSize.first, windowedSize.second));
        if (const ds::Status saved = config.save(); !saved.ok()) {
            err << fmt::format("dunestrike: settings not saved: {}\n", saved.error().message);
        }
    }
    return savedStatus(runtime.prefs(), kExitOk, err);
}

}  // namespace app
