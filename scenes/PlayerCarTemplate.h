#pragma once

#include <string_view>

namespace ds {
class Engine;
class Scene;
class SceneObject;
class Template;
}  // namespace ds

namespace scenes {

/// The player's car: a body driven by the vehicle kit's CarController, fed by the player's keys
/// or by the autopilot, with engine sound, body pause and the "CAR_TRIGGER" volume that the track
/// rules look for. Tagged "Player".
struct PlayerCarTemplate {
    static constexpr std::string_view kName = "PlayerCar";

    static const ds::Template& registerWith(ds::Engine& engine);
    static ds::SceneObject& build(ds::Scene& scene);
};

}  // namespace scenes
