#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/GameRuntime.h"
#include "platform/core/Result.h"

namespace CLI {
class App;
}

namespace ds {
class GameWindow;
}

namespace app {

/// `dunestrike screenshot`: one scene rendered off-screen after some simulated time.
struct ScreenshotOptions {
    std::string scene;          ///< build index or scene name
    std::optional<int> map;     ///< a race's map 0..2 (implied by a race scene)
    int track = 0;              ///< a race's track 0..5
    double seconds = 3.0;       ///< simulated seconds before the picture (after the race starts)
    std::string size = "1280x720";
    std::string out;            ///< PNG file
    std::optional<int> motionBlur;  ///< the player's motion-blur setting (0 off, 1 on) for a race
    bool boost = false;         ///< a race's boost blur on for the last half second, as while a boost burns
    /// Buttons pressed in turn once the scene is there (a frame each), as a player would reach a
    /// screen: `--press GarageButton` shows the garage.
    std::vector<std::string> press;
};

/// A rendered frame: RGBA bytes, top row first.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

void addScreenshotOptions(CLI::App& screenshot, ScreenshotOptions& options);

/// "WxH" with both sides 1..8192, or why not.
ds::Result<std::pair<int, int>> parseWindowSize(const std::string& text);

/// A scene brought to the moment of the picture: the headless runtime and its off-screen window,
/// drawing switched off. The window goes first (it removes its renderer from the engine).
struct ScreenshotSession {
    std::unique_ptr<ds::EngineSystem> saveNotice;  ///< first, so it outlives the engine
    std::unique_ptr<GameRuntime> runtime;
    std::unique_ptr<ds::GameWindow> window;
};

/// Runs the scene headless on the fixed step and seed (a race with the autopilot driving) up to
/// the frame of the picture, without drawing: the frame benchmark starts from here too. Uses SDL's
/// offscreen video driver unless SDL_VIDEODRIVER says otherwise.
ds::Result<ScreenshotSession> prepareScreenshot(const RuntimeOptions& runtimeOptions, const ScreenshotOptions& options);

/// prepareScreenshot, then draws the next frame off-screen.
ds::Result<Screenshot> captureScreenshot(const RuntimeOptions& runtimeOptions, const ScreenshotOptions& options);

/// Captures and writes the PNG. Exit status: 0 written, 2 bad arguments, data or no renderer.
int runScreenshot(const RuntimeOptions& runtimeOptions, const ScreenshotOptions& options, std::ostream& out,
                  std::ostream& err);

}  // namespace app
