#pragma once

// What the parts of the race scene's builder share; private to scenes/.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/Math.h"
#include "platform/render/PostProcessProfile.h"

namespace ds {
class AudioSource;
class Button;
class Engine;
class FollowCamera;
class PostProcessVolume;
class RenderImage;
class Scene;
class SceneObject;
class Text;
}  // namespace ds

namespace game {
class GameManager;
class InGameAudioManager;
class InGameSoundManager;
}  // namespace game

namespace scenes {

struct MapSettings;

namespace detail {

ds::SceneObject& group(ds::SceneObject& parent, std::string name, ds::Vec2 centre, ds::Vec2 size);

/// The in-race buttons' sounds: 0 pause, 1 any other button, 2 boost, 3 respawn.
struct ClickSound {
    game::InGameSoundManager& buttonSounds;
    ds::Button& operator()(ds::Button& button, std::int32_t id = 1) const;
};

struct BlurProfiles {
    ds::PostProcessProfileRef off;
    ds::PostProcessProfileRef on;
};

/// The end screens' result rows, as templates the race manager instantiates.
void registerRowTemplates(ds::Engine& engine);
/// The holder the race manager puts result rows under: a table stacked from its top.
ds::SceneObject& rowHolder(ds::SceneObject& screen);

/// The race screen (gauge, distance, minimap, objectives), the driving controls and the countdown.
struct RaceHud {
    ds::SceneObject& hud;
    ds::Text& distance;
    ds::SceneObject& lapHolder;
    ds::SceneObject& controls;
    ds::Button& pauseButton;
};
RaceHud buildRaceHud(ds::SceneObject& canvas, game::GameManager& manager, ds::FollowCamera& follow,
                     const MapSettings& settings, ds::RenderImage& miniMapImage, const ClickSound& clickSound);

/// The objective pop-ups (returned, one per track slot), the motion-blur introduction, the end
/// screens and the pause screen.
std::array<ds::SceneObject*, 6> buildRaceScreens(ds::Scene& scene, std::size_t map, ds::SceneObject& canvas,
                                                 game::GameManager& manager, const ClickSound& clickSound,
                                                 ds::AudioSource& countdownSource,
                                                 game::InGameAudioManager& countdownSound,
                                                 ds::PostProcessVolume& volume, const BlurProfiles& blur,
                                                 ds::SceneObject& hud, ds::SceneObject& controls,
                                                 ds::Button& pauseButton);

}  // namespace detail

}  // namespace scenes
