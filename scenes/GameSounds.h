#pragma once

#include <string_view>

#include "platform/audio/AudioClip.h"

namespace ds {
class Engine;
}

namespace scenes {

/// The names of the game's sounds in the audio library. addGameSounds(engine) makes them all in an engine's library; scene
/// builders and data files name them.
struct GameSounds {
    // Loops
    static constexpr std::string_view kEngine = "engine_loop";  ///< at pitch 1 the engine fires 80 times a second
    static constexpr std::string_view kSkid = "skid_loop";
    static constexpr std::string_view kBoost = "boost_loop";
    static constexpr std::string_view kTimeAlarm = "time_alarm";
    static constexpr std::string_view kMenuMusic0 = "menu_music_0";
    static constexpr std::string_view kMenuMusic1 = "menu_music_1";
    // Race events
    static constexpr std::string_view kCountdown = "countdown";  ///< beeps at 0, 1 and 2 s, "go" at 3 s
    static constexpr std::string_view kCollision = "collision";
    static constexpr std::string_view kObstaclePassed = "obstacle_passed";
    static constexpr std::string_view kTargetDestroyed = "target_destroyed";
    static constexpr std::string_view kRespawn = "respawn";
    // Interface
    static constexpr std::string_view kPause = "ui_pause";
    static constexpr std::string_view kButton = "ui_button";
    static constexpr std::string_view kBooster = "ui_booster";
    static constexpr std::string_view kClick = "ui_click";
    static constexpr std::string_view kSelect = "ui_select";
    static constexpr std::string_view kCustomize = "ui_customize";
    static constexpr std::string_view kCarChange = "ui_car_change";
    static constexpr std::string_view kBuy = "buy";
    static constexpr std::string_view kError = "error";

    /// The library's clip of that name (adding the game's sounds first if needed); empty, and a
    /// programmer error, for a name that is not one of the above.
    static ds::AudioClipRef clip(ds::Engine& engine, std::string_view name);
};

}  // namespace scenes
