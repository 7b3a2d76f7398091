#pragma once

#include <string_view>

namespace ds {
class Engine;
class Scene;
class SceneObject;
class Template;
}  // namespace ds

namespace scenes {

struct GarageCar;

/// The player's car: a body driven by the vehicle kit's CarController, fed by the player's keys
/// or by the autopilot, with engine sound, body pause and the "CAR_TRIGGER" volume that the track
/// rules look for. Tagged "Player". How it drives comes from a car of `data/cars`.
struct PlayerCarTemplate {
    static constexpr std::string_view kName = "PlayerCar";

    /// With the shipped car 0.
    static const ds::Template& registerWith(ds::Engine& engine);
    static ds::SceneObject& build(ds::Scene& scene, const GarageCar& car);
    /// The shipped garage car `index` (0..5) of the process's race content; a car that drives
    /// nowhere, with the refusal logged, when the content was refused.
    static const GarageCar& shippedCar(ds::Engine& engine, int index);
};

}  // namespace scenes
