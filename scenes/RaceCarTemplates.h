#pragma once

#include <vector>

#include "platform/core/Template.h"
#include "scenes/MapSettings.h"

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
    /// Registers (or refreshes) one race car per garage car for `map`: its road's grip and the
    /// dust of its ground; returns them in car-index order.
    static std::vector<ds::TemplateRef> registerAll(ds::Engine& engine, const MapSettings& map);
    static ds::SceneObject& build(ds::Scene& scene, int car, const MapSettings& map);
};

}  // namespace scenes
