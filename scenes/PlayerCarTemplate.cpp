/*
 * Assembles the player's car as a root object holding physics, driving and input, with child
 * objects for the trigger volume and two of the sounds. `build` attaches the main components,
 * applies the chosen `GarageCar` to them, and only then derives the trigger from the body's box.
 * Input, autopilot, engine sound and skids all point at one shared `CarController`. `registerWith`
 * wraps `build` in a template, taking its car from `shippedCar`, which looks in the race content.
 */
#include "scenes/PlayerCarTemplate.h"

#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/Autopilot.h"
#include "platform/vehicle/BodyPause.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/EngineSound.h"
#include "platform/vehicle/ImpactSound.h"
#include "platform/vehicle/PlayerCarInput.h"
#include "platform/vehicle/SkidEffects.h"
#include "scenes/CarData.h"
#include "scenes/GameSounds.h"
#include "scenes/RaceContent.h"

namespace scenes {

// The result is a reference, so the fallback is a static that outlives the call. It covers refused
// content as well as an index outside the garage. The first call may read the car data from disk,
// through findCars.
const GarageCar& PlayerCarTemplate::shippedCar(ds::Engine& engine, int index) {
    static const GarageCar kNone;
    const CarRoster* roster = RaceContent::of(engine).findCars();
    if (roster == nullptr || index < 0 || index >= static_cast<int>(CarRoster::kGarageCarCount)) return kNone;
    return roster->garage[static_cast<std::size_t>(index)];
}

const ds::Template& PlayerCarTemplate::registerWith(ds::Engine& engine) {
    // The car is looked up inside the lambda, when a car is built, so registering reads no car
    // data.
    return engine.templates().add(std::string(kName),
                                  [](ds::Scene& scene) -> ds::SceneObject& { return build(scene, shippedCar(scene.engine(), 0)); });
}

ds::SceneObject& PlayerCarTemplate::build(ds::Scene& scene, const GarageCar& car) {
    ds::SceneObject& root = scene.createObject("PlayerCar");
    root.setTag("Player");
    auto& body = root.addComponent<ds::RigidBody>();
    auto& box = root.addComponent<ds::BoxCollider>();

    auto& controller = root.addComponent<ds::CarController>();
    root.addComponent<ds::PlayerCarInput>().car = controller;
    root.addComponent<ds::Autopilot>().car = controller;
    // Keep this between the components above and the trigger below: the trigger copies the box's
    // centre and size, and would miss whatever this call changes on them.
    car.applyTo(root);

    // The track rules' volume, a little larger than the body; on the ignore-ray-cast layer so no
    // ray (suspension, AI sensors) sees it.
    ds::SceneObject& trigger = scene.createObject("CarTrigger", &root);
    trigger.setTag("CAR_TRIGGER");
    trigger.setLayer(ds::kIgnoreRaycastLayer);
    auto& volume = trigger.addComponent<ds::BoxCollider>();
    volume.isTrigger = true;
    volume.center = box.center;
    // The margins are totals per axis around the same centre: a 2 x 1 x 4 box gets a 2.2 x 1.3 x
    // 4.2 volume.
    volume.size = box.size + ds::Vec3(0.2f, 0.3f, 0.2f);
    root.addComponent<ds::BodyPause>().body = body;

    ds::SceneObject& sound = scene.createObject("EngineSound", &root);
    auto& source = sound.addComponent<ds::AudioSource>();
    source.clip = GameSounds::clip(scene.engine(), GameSounds::kEngine);
    source.loop = true;
    source.playOnAwake = false;  // EngineSound starts and stops it
    auto& engineSound = sound.addComponent<ds::EngineSound>();
    engineSound.car = controller;
    engineSound.source = source;

    // Skids: the loop, the marks and the smoke while a tyre slides.
    ds::SceneObject& skid = scene.createObject("SkidSound", &root);
    auto& skidSource = skid.addComponent<ds::AudioSource>();
    skidSource.clip = GameSounds::clip(scene.engine(), GameSounds::kSkid);
    skidSource.loop = true;
    skidSource.playOnAwake = false;  // SkidEffects starts and stops it
    auto& skids = skid.addComponent<ds::SkidEffects>();
    skids.car = controller;
    skids.source = skidSource;

    // Knocks on hard hits, on the body's own object where its collisions arrive.
    auto& knockSource = root.addComponent<ds::AudioSource>();
    // This source gets no clip here; the clip goes to ImpactSound instead.
    knockSource.playOnAwake = false;
    auto& knock = root.addComponent<ds::ImpactSound>();
    knock.source = knockSource;
    knock.clip = GameSounds::clip(scene.engine(), GameSounds::kCollision);
    return root;
}

}  // namespace scenes
