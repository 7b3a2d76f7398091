#pragma once

#include <vector>

#include "platform/core/Template.h"

namespace ds {
class Engine;
class Scene;
class SceneObject;
}  // namespace ds

namespace scenes {

/// The player's race cars by car index ("CarID"): the driving car of PlayerCarTemplate dressed
/// in the garage car of the same index, with the track rules' components (obstacle counting,
/// boost effect, respawn, flip recovery, tyre dust). Built waiting for the start: body kinematic.
struct RaceCarTemplates {
    /// Registers (or refreshes) one race car per garage car, for a road of grip `roadGrip` (the
    /// map's); returns them in car-index order.
    static std::vector<ds::TemplateRef> registerAll(ds::Engine& engine, float roadGrip = 1.0f);
    static ds::SceneObject& build(ds::Scene& scene, int car, float roadGrip = 1.0f);
};

}  // namespace scenes
