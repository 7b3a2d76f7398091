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
#include "scenes/GameSounds.h"

namespace scenes {

namespace {
/// N·m by rpm: a broad middle, falling off toward the red line.
ds::AnimationCurve torqueCurve() {
    return ds::AnimationCurve({{900.0f, 190.0f, 0.0f, 0.03f},
                               {3500.0f, 270.0f, 0.0f, 0.0f},
                               {6000.0f, 245.0f, -0.02f, -0.02f},
                               {6800.0f, 200.0f, -0.06f, 0.0f}});
}
}  // namespace

const ds::Template& PlayerCarTemplate::registerWith(ds::Engine& engine) {
    return engine.templates().add(std::string(kName), [](ds::Scene& scene) -> ds::SceneObject& { return build(scene); });
}

ds::SceneObject& PlayerCarTemplate::build(ds::Scene& scene) {
    ds::SceneObject& root = scene.createObject("PlayerCar");
    root.setTag("Player");
    auto& body = root.addComponent<ds::RigidBody>();
    body.mass = 1200.0f;
    body.angularDrag = 0.5f;
    body.centerOfMass = {0.0f, -0.15f, 0.0f};
    auto& box = root.addComponent<ds::BoxCollider>();
    box.center = {0.0f, 0.2f, 0.0f};
    box.size = {1.8f, 0.7f, 4.2f};

    // The track rules' volume; on the ignore-ray-cast layer so no ray (suspension, AI sensors) sees it.
    ds::SceneObject& trigger = scene.createObject("CarTrigger", &root);
    trigger.setTag("CAR_TRIGGER");
    trigger.setLayer(ds::kIgnoreRaycastLayer);
    auto& volume = trigger.addComponent<ds::BoxCollider>();
    volume.isTrigger = true;
    volume.center = {0.0f, 0.2f, 0.0f};
    volume.size = {2.0f, 1.0f, 4.4f};

    auto& controller = root.addComponent<ds::CarController>();
    controller.engineTorqueCurve = torqueCurve();
    root.addComponent<ds::PlayerCarInput>().car = controller;
    root.addComponent<ds::Autopilot>().car = controller;
    root.addComponent<ds::BodyPause>().body = body;

    ds::SceneObject& sound = scene.createObject("EngineSound", &root);
    auto& source = sound.addComponent<ds::AudioSource>();
    source.clip = GameSounds::clip(GameSounds::kEngine);
    source.loop = true;
    source.playOnAwake = false;  // EngineSound starts and stops it
    auto& engineSound = sound.addComponent<ds::EngineSound>();
    engineSound.car = controller;
    engineSound.source = source;

    // Skids: the loop, the marks and the smoke while a tyre slides.
    ds::SceneObject& skid = scene.createObject("SkidSound", &root);
    auto& skidSource = skid.addComponent<ds::AudioSource>();
    skidSource.clip = GameSounds::clip(GameSounds::kSkid);
    skidSource.loop = true;
    skidSource.playOnAwake = false;  // SkidEffects starts and stops it
    auto& skids = skid.addComponent<ds::SkidEffects>();
    skids.car = controller;
    skids.source = skidSource;

    // Knocks on hard hits, on the body's own object where its collisions arrive.
    auto& knockSource = root.addComponent<ds::AudioSource>();
    knockSource.playOnAwake = false;
    auto& knock = root.addComponent<ds::ImpactSound>();
    knock.source = knockSource;
    knock.clip = GameSounds::clip(GameSounds::kCollision);
    return root;
}

}  // namespace scenes
