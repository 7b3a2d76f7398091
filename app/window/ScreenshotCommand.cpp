/*
 * Takes one scene from command-line options to a PNG file. runScreenshot calls captureScreenshot,
 * which calls prepareScreenshot; that one checks the options, builds a headless runtime with an
 * off-screen window, starts the race or loads the scene, presses the named buttons and steps the
 * simulated frames undrawn. The pixels come from one further frame, drawn after those. The session
 * owns runtime and window, so it has to live until the pixels are read. Failures travel up as a
 * ds::Error and end as one line on the error stream.
 */
#include "app/window/ScreenshotCommand.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ostream>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "app/Arguments.h"
#include "app/RaceStart.h"
#include "app/SaveNotice.h"
#include "effects/FastMotionBlur.h"
#include "save/SavedKeys.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/gl/GameWindow.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/PngFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"
#include "race/GameManager.h"
#include "scenes/GameScenes.h"
#include "scenes/RaceContent.h"

namespace app {

namespace {

constexpr int kMaxSide = 8192;

// What the --scene text stands for. raceMap doubles as the test for a race: while it is empty, the
// race-only options are refused and the scene is loaded directly.
struct SceneChoice {
    int buildIndex = -1;           ///< -1: by name
    std::string name;
    std::optional<int> raceMap;    ///< the map of a race scene
};

// Accepts the text only if the whole of it is a decimal int: "12a", "", " 5" and "+5" give
// nullopt, and so does a number too large for int.
std::optional<int> parseInt(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A text that parses as a number is taken as a build index, anything else as a name. The race
// scenes named here also get their index, because the map is looked up by index alone; another
// name keeps -1 and is left for the engine to resolve.
SceneChoice chooseScene(const std::string& scene) {
    using L = scenes::SceneList;
    SceneChoice choice;
    if (const auto index = parseInt(scene)) {
        choice.buildIndex = *index;
    } else {
        choice.name = scene;
        if (scene == L::kForestName) choice.buildIndex = L::kForest;
        if (scene == L::kDesertName) choice.buildIndex = L::kDesert;
        if (scene == L::kSnowName) choice.buildIndex = L::kSnow;
    }
    for (int map = 0; map < 3; ++map) {
        if (choice.buildIndex >= 0 && game::GameManager::sceneOfMap(map) == choice.buildIndex) choice.raceMap = map;
    }
    return choice;
}

// Searches disabled components too, since those are the ones to switch on. A scene without the
// blur is left as it is.
void switchOnBoostBlur(GameRuntime& runtime) {
    ds::FindOptions all;
    all.includeDisabled = true;
    for (game::FastMotionBlur* blur : runtime.engine().findObjectsOfType<game::FastMotionBlur>(all)) {
        blur->setEnabled(true);
    }
}

}  // namespace

// CLI11 writes into the fields of options while it parses, so options must outlive the parse.
void addScreenshotOptions(CLI::App& screenshot, ScreenshotOptions& options) {
    screenshot.add_option("--scene", options.scene, "scene build index or name (1 the menu, 2..4 the race maps)")
        ->required();
    // Set through a callback, so the optional stays empty unless the option is given and "not
    // asked" remains distinct from map 0.
    screenshot.add_option_function<int>("--map", [&options](const int& map) { options.map = map; },
                                        "a race's map 0..2 (else the scene's own)")
        ->check(CLI::Range(0, 2));
    screenshot.add_option("--track", options.track, "a race's track 0..5")->check(CLI::Range(0, 5));
    screenshot.add_option("--seconds", options.seconds, "simulated seconds before the picture")
        ->check(finiteNumber(0.0, 3600.0));
    screenshot.add_option("--size", options.size, "image size WxH in pixels");
    screenshot.add_option("--out", options.out, "PNG file to write")->required()->check(outputFile());
    screenshot.add_option_function<int>("--motion-blur", [&options](const int& on) { options.motionBlur = on; },
                                        "a race's motion-blur setting: 0 off, 1 on (else the saved one)")
        ->check(CLI::Range(0, 1));
    screenshot.add_flag("--boost", options.boost, "a race's boost blur on for the last half second");
    screenshot.add_option("--press", options.press, "a button to press first (repeat for several, in order)");
}

// Splits at the first 'x': "1280x720" gives 1280 and 720. "1280", "x720" and "640x480x2" fail, the
// last because "480x2" is not a number, and all share one message.
ds::Result<std::pair<int, int>> parseWindowSize(const std::string& text) {
    const std::size_t x = text.find('x');
    const auto width = x == std::string::npos ? std::nullopt : parseInt(text.substr(0, x));
    const auto height = x == std::string::npos ? std::nullopt : parseInt(text.substr(x + 1));
    if (!width || !height || *width < 1 || *height < 1 || *width > kMaxSide || *height > kMaxSide) {
        return ds::Error{fmt::format("--size: expected WxH with sides 1..{}, got '{}'", kMaxSide, text)};
    }
    return std::pair<int, int>(*width, *height);
}

ds::Result<ScreenshotSession> prepareScreenshot(const RuntimeOptions& runtimeOptions, const ScreenshotOptions& options) {
    auto size = parseWindowSize(options.size);
    if (!size.ok()) return size.error();
    const SceneChoice scene = chooseScene(options.scene);
    if (options.map && !scene.raceMap) {
        return ds::Error{fmt::format("--map: scene {} is not a race scene", options.scene)};
    }
    // --map only confirms what the scene already fixes: for a scene with map 1, --map 1 passes and
    // --map 0 is refused.
    if (options.map && scene.raceMap && *options.map != *scene.raceMap) {
        return ds::Error{fmt::format("--map {} does not match scene {} (map {})", *options.map, options.scene,
                                     *scene.raceMap)};
    }
    // An explicit --motion-blur 0 is refused as well, because the optional is tested for presence,
    // not for its value.
    if (!scene.raceMap && (options.motionBlur || options.boost)) {
        return ds::Error{fmt::format("--motion-blur and --boost: scene {} is not a race scene", options.scene)};
    }
    std::unique_ptr<scenes::RaceContent> content;
    if (scene.raceMap) {
        // The data first: a refused file is bad input, reported before anything runs.
        auto checked = GameRuntime::readContent(runtimeOptions.dataDir, *scene.raceMap);
        if (!checked.ok()) return checked.error();
        content = std::move(checked).value();
    }

    RuntimeOptions headless = runtimeOptions;
    headless.headless = true;  // simulated clock and frames: the same picture every run
    auto created = GameRuntime::create(headless, std::move(content));
    if (!created.ok()) return created.error();
    ScreenshotSession session;
    session.runtime = std::move(created.value());
    GameRuntime& runtime = *session.runtime;
    // A picture of a given store shows what the player would see, the notice included.
    if (!runtimeOptions.storePath.empty()) {
        session.saveNotice = std::make_unique<SaveNotice>(runtime.prefs());
        runtime.engine().addSystem(*session.saveNotice);
    }

    // No display is needed: the offscreen driver renders with the same GL code into memory.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ds::WindowOptions windowOptions;
    windowOptions.width = size.value().first;
    windowOptions.height = size.value().second;
    windowOptions.vsync = false;
    auto window = ds::GameWindow::open(runtime.engine(), runtime.input(), runtime.ui(), windowOptions);
    if (!window.ok()) return window.error();
    session.window = std::move(window.value());
    // Only the last frame is drawn: the frames before it just advance the game.
    session.window->renderer().setDrawing(false);

    // Stored before startRace, so the setting is in place when the race is set up; without the
    // option the stored value stands.
    if (options.motionBlur) runtime.prefs().setInt(game::SavedKeys::kMotionBlur, *options.motionBlur);
    if (scene.raceMap) {
        if (ds::Status started = startRace(runtime, *scene.raceMap, options.track, true); !started.ok()) {
            return started.error();
        }
    } else {
        // Asked first, so an unknown scene is one line, not the engine's warning and this error.
        const ds::Engine& engine = runtime.engine();
        if (scene.buildIndex >= 0 ? !engine.hasScene(scene.buildIndex) : !engine.hasScene(scene.name)) {
            return ds::Error{fmt::format("--scene: no scene {} in the build (build indices 0..{}, or {})", options.scene,
                                         scenes::SceneList::kComingSoon, scenes::SceneList::kShopName)};
        }
        const bool known = scene.buildIndex >= 0 ? runtime.engine().loadScene(scene.buildIndex)
                                                 : runtime.engine().loadScene(scene.name);
        if (!known) return ds::Error{fmt::format("--scene: no scene {} in the build", options.scene)};
        runtime.runFrame();
    }
    // Each click gets a frame of its own before the next name is looked up, so a button that
    // appears because of the first press can be found by the second. The first name without an
    // active, interactable button ends the run with an error.
    for (const std::string& name : options.press) {
        ds::SceneObject* object = runtime.engine().findActiveObject(name);
        ds::Button* button = object != nullptr ? object->getComponent<ds::Button>() : nullptr;
        if (button == nullptr || !button->isInteractable()) {
            return ds::Error{fmt::format("--press: no button '{}' to press in scene {}", name, options.scene)};
        }
        runtime.ui().queueClick(*button);
        runtime.runFrame();
    }
    // Rounded, not truncated, so a quotient just under a whole number does not lose a frame. With
    // a step of 1/60 s, 3 s is 180 frames.
    const auto frames = static_cast<long>(std::lround(options.seconds / GameRuntime::kHeadlessFrameSeconds));
    // The boost's blur goes on as the race manager switches it during a boost; the frames before
    // the picture give it a previous frame to compare with.
    const long boostFrom = options.boost ? std::max(0L, frames - 30) : frames + 1;
    for (long i = 0; i < frames; ++i) {
        if (i == boostFrom) switchOnBoostBlur(runtime);
        runtime.runFrame();
    }
    // Equal only when frames is 0: the loop did not run, so the blur is switched on here for the
    // frame drawn next.
    if (boostFrom == frames) switchOnBoostBlur(runtime);
    return session;
}

ds::Result<Screenshot> captureScreenshot(const RuntimeOptions& runtimeOptions, const ScreenshotOptions& options) {
    auto prepared = prepareScreenshot(runtimeOptions, options);
    if (!prepared.ok()) return prepared.error();
    ScreenshotSession& session = prepared.value();
    ds::GameWindow& game = *session.window;
    // Has to come before runFrame: drawing has been off since prepareScreenshot, and the pixels
    // are read from this frame.
    game.renderer().setDrawing(true);
    session.runtime->runFrame();

    Screenshot shot;
    shot.width = game.renderer().viewportWidth();
    shot.height = game.renderer().viewportHeight();
    shot.rgba = game.renderer().readPixels();
    return shot;
}

// Opens the output file only once there is a picture, so a failed capture leaves an existing file
// alone.
int runScreenshot(const RuntimeOptions& runtimeOptions, const ScreenshotOptions& options, std::ostream& out,
                  std::ostream& err) {
    auto shot = captureScreenshot(runtimeOptions, options);
    if (!shot.ok()) {
        err << fmt::format("dunestrike: {}\n", shot.error().message);
        return kExitBadInput;
    }
    const Screenshot& image = shot.value();
    if (ds::Status written = ds::writePng(options.out, image.width, image.height, image.rgba); !written.ok()) {
        err << fmt::format("dunestrike: {}\n", written.error().message);
        return kExitBadInput;
    }
    out << fmt::format("Wrote {} ({}x{}, scene {} after {} s)\n", options.out, image.width, image.height,
                       options.scene, options.seconds);
    return kExitOk;
}

}  // namespace app
