#pragma once

#include <memory>
#include <optional>
#include <ostream>

#include "app/GameRuntime.h"
#include "platform/core/Result.h"
#include "platform/core/Ref.h"
#include "scenes/RaceContent.h"

namespace ds {
class Text;
}

namespace app {

/// The race data and a runtime to play it in, as the headless commands start them.
struct HeadlessGame {
    std::unique_ptr<GameRuntime> runtime;
    scenes::RaceContent& content() const { return runtime->content(); }
};

/// Reads the race data from `options.dataDir` first, the cars and `map` or every map (a refused
/// file is reported before anything runs), then starts a runtime on it. Either failure is one line
/// on `err` and an empty result: bad input. The runtime runs no image effects (see
/// `RuntimeOptions::imageEffects`): a headless race reads no pixels.
std::optional<HeadlessGame> openHeadlessGame(const RuntimeOptions& options, std::ostream& err,
                                             std::optional<int> map = std::nullopt);

/// Takes a fresh runtime into a race as the menu and the player would: writes "SELECTED_MAP" and
/// "SELECTED_TRACK", loads the map's scene, confirms the motion-blur introduction, closes the
/// objective pop-up (which starts the countdown) and, with `autopilot`, lets the autopilot drive
/// the player's car. Fails when the race data is refused or the scene has no race manager.
ds::Status startRace(GameRuntime& runtime, int map, int track, bool autopilot);

/// The part of `startRace` once the race scene is loaded and started: the introduction, the
/// objective pop-up, the autopilot.
ds::Status beginRace(GameRuntime& runtime, bool autopilot);

/// What an end-screen label says: its text, or "" when the label is gone.
std::string textOf(const ds::Ref<ds::Text>& label);
/// A label's text read as a whole number (a reward), 0 when it is gone or not a number.
int integerOf(const ds::Ref<ds::Text>& label);

}  // namespace app
