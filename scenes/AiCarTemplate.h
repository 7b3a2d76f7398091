#pragma once

#include <string_view>

#include "platform/core/Math.h"
#include "scenes/CarData.h"

namespace ds {
class Engine;
class RacingLine;
class Scene;
class SceneObject;
class Template;
}  // namespace ds

namespace Torvane {
class CourseFollower;
}

namespace scenes {

/// The computer car: a body with four sphere wheels on spring joints (laid out by its
/// `VehicleEditorAI` numbers when built, then held by its `ReferencesAI`), three obstacle rays,
/// skid marks on every wheel, its own gravity and the stuck recovery. It is built waiting for the
/// start: controller disabled, body kinematic.
struct AiCarTemplate {
    static constexpr std::string_view kName = "AiCar";

    /// Registers the template with the engine (replacing one of the same name), built as the
    /// first map's rivals.
    static const ds::Template& registerWith(ds::Engine& engine);
    /// Builds one car at the origin to `build`'s numbers.
    static ds::SceneObject& build(ds::Scene& scene, const RivalTeam::Build& build);
    /// The shipped rivals of map `mapIndex` (0..2); an empty team, with the refusal logged, when the
    /// content was refused.
    static const RivalTeam& shippedTeam(ds::Engine& engine, int mapIndex);
    /// Sets the car's top speed (m/s): the drive curve reaches nothing above it.
    static void setTopSpeed(ds::SceneObject& car, float topSpeed);
    /// The race start: the controller on, the body dynamic.
    static void release(ds::SceneObject& car);
    /// Makes the object the car chases, led round `course` ahead of the car, and wires it in as
    /// the controller's `TargetTransform`.
    static Torvane::CourseFollower& lead(ds::Scene& scene, ds::SceneObject& car, const ds::RacingLine& course);
    /// Gives a follower the way rival `index` of `team` drives, before any seed's touch: how far
    /// ahead its target runs, how it brakes for the bends and how fast it takes them.
    static void setDriving(Torvane::CourseFollower& follower, const RivalTeam& team, std::size_t index);
};

}  // namespace scenes
