#include "scenes/AiCarTemplate.h"

#include <array>
#include <string>

#include "ai/AiCarContrtoller.h"
#include "ai/CourseFollower.h"
#include "ai/GetReference.h"
#include "ai/GravityCustom.h"
#include "ai/ReferencesAI.h"
#include "ai/ReverseWhenStuck.h"
#include "ai/Sensors.h"
#include "ai/SkidMarksAi.h"
#include "ai/SkidTrail.h"
#include "ai/TyreSmoke.h"
#include "ai/VehicleEditorAI.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "scenes/GameSounds.h"

namespace scenes {

namespace {

constexpr float kBodyMassKg = 800.0f;
constexpr float kWheelMassKg = 20.0f;
constexpr float kSensorLength = 10.0f;       // m
constexpr float kSideSensorYaw = 18.0f;      // degrees outward
constexpr float kSensorHeight = 0.15f;       // m above the body's origin
constexpr float kNoseZ = 2.15f;              // m: just ahead of the body box

/// Full drive from a standstill, 0.9 of it at 10 m/s, none at 18 m/s: that top speed is one the
/// car's grip holds round bends of 35 m radius.
ds::AnimationCurve accelerationCurve() {
    return ds::AnimationCurve({{0.0f, 1.0f, 0.0f, 0.0f}, {0.10f, 0.9f, -3.0f, -3.0f}, {0.18f, 0.0f, -8.0f, 0.0f}});
}

/// Grip by speed: firm at every speed the car reaches.
ds::AnimationCurve frictionCurve() { return ds::AnimationCurve::linear(0.0f, 1.0f, 0.3f, 0.8f); }

/// Steering response by angle over TurnAngle. Not zero at 0, so the sensors can turn the car
/// away from an obstacle dead ahead (their torque is the turn curve's value times the sign).
ds::AnimationCurve turnCurve() { return ds::AnimationCurve::linear(0.0f, 0.25f, 1.0f, 1.0f); }

/// Backing up pulls with over half the drive from a standstill, less as it gathers speed.
ds::AnimationCurve reverseCurve() { return ds::AnimationCurve::linear(0.0f, 0.6f, 0.1f, 0.2f); }

/// Angular drag by sideways speed: less of it in a slide.
ds::AnimationCurve driftCurve() { return ds::AnimationCurve::linear(0.0f, 1.0f, 0.5f, 0.4f); }

/// Engine pitch (halved) by speed.
ds::AnimationCurve engineCurve() { return ds::AnimationCurve::linear(0.0f, 0.4f, 0.2f, 1.0f); }

ds::SceneObject& child(ds::Scene& scene, ds::SceneObject& parent, std::string name, const ds::Vec3& local) {
    ds::SceneObject& made = scene.createObject(std::move(name), &parent);
    made.transform().setLocalPosition(local);
    return made;
}

}  // namespace

const ds::Template& AiCarTemplate::registerWith(ds::Engine& engine) {
    return engine.templates().add(std::string(kName), [](ds::Scene& scene) -> ds::SceneObject& { return build(scene); });
}

ds::SceneObject& AiCarTemplate::build(ds::Scene& scene) {
    ds::SceneObject& root = scene.createObject("AiCar");
    auto& body = root.addComponent<ds::RigidBody>();
    body.mass = kBodyMassKg;
    body.isKinematic = true;
    auto& box = root.addComponent<ds::BoxCollider>();
    box.center = {0.0f, 0.15f, 0.0f};
    // As wide as the wheels, so a wheel never touches a wall before the body does (a free
    // sphere pressed to a wall would roll up it).
    box.size = {2.3f, 0.6f, 4.2f};

    ds::SceneObject& groundCheck = child(scene, root, "GroundCheck", {0.0f, 0.0f, 0.0f});
    ds::SceneObject& fricAt = child(scene, root, "FricAt", {0.0f, 0.0f, 0.0f});
    ds::SceneObject& centre = child(scene, root, "CenterOfMass", {0.0f, -0.35f, 0.0f});
    ds::SceneObject& wheels = child(scene, root, "Wheels", {0.0f, 0.0f, 0.0f});

    // Sounds: the engine and the skid.
    ds::SceneObject& engineSound = child(scene, root, "EngineSound", {0.0f, 0.0f, 0.0f});
    auto& engineSource = engineSound.addComponent<ds::AudioSource>();
    engineSource.clip = GameSounds::clip(GameSounds::kEngine);
    engineSource.loop = true;
    engineSource.volume = 0.6f;
    engineSource.spatialBlend = 1.0f;
    ds::SceneObject& skidSound = child(scene, root, "SkidSound", {0.0f, 0.0f, 0.0f});
    auto& skidSource = skidSound.addComponent<ds::AudioSource>();
    skidSource.clip = GameSounds::clip(GameSounds::kSkid);
    skidSource.loop = true;
    skidSource.mute = true;  // the controller lets it through while the car slides
    skidSource.spatialBlend = 1.0f;

    // Obstacle rays: left, centre (entry 1, which decides a head-on case), right.
    auto& sensors = root.addComponent<Torvane::Sensors>();
    sensors.sensorLength = kSensorLength;
    sensors.IgnoreSensorTag = "AI_TRIGGER";
    const std::array<float, 3> sensorX{-0.8f, 0.0f, 0.8f};
    const std::array<const char*, 3> sensorNames{"SensorL", "SensorC", "SensorR"};
    for (std::size_t i = 0; i < sensorX.size(); ++i) {
        ds::SceneObject& point = child(scene, root, sensorNames[i], {sensorX[i], kSensorHeight, kNoseZ});
        point.transform().setLocalEulerAngles({0.0f, Torvane::Sensors::sideOf(sensorX[i]) * kSideSensorYaw, 0.0f});
        Torvane::Sensor sensor;
        sensor.sensorPoint = point;
        sensors.sensorArray.push_back(sensor);
    }

    auto& controller = root.addComponent<Torvane::AiCarContrtoller>();
    controller.groundCheck = groundCheck;
    controller.fricAt = fricAt;
    controller.CenterOfMass = centre;
    controller.accelerationForce = 200.0f;
    controller.turnTorque = 1000.0f;
    controller.brakeForce = 150.0f;
    controller.frictionForce = 260.0f;
    controller.dragAmount = 4.0f;
    controller.accelerationCurve = accelerationCurve();
    controller.frictionCurve = frictionCurve();
    controller.turnCurve = turnCurve();
    controller.ReverseCurve = reverseCurve();
    controller.driftCurve = driftCurve();
    controller.engineCurve = engineCurve();
    controller.sensorScript = sensors;
    controller.engineSounds = {ds::Ref<ds::AudioSource>(engineSource), ds::Ref<ds::AudioSource>(skidSource)};
    controller.setEnabled(false);

    auto& gravity = root.addComponent<Torvane::GravityCustom>();
    gravity.rb = body;

    auto& reverse = root.addComponent<Torvane::ReverseWhenStuck>();
    reverse.minVelocityToReverse = 1.0f;
    reverse.reverseTime = 1.5f;
    reverse.groundCheck = groundCheck;

    root.addComponent<Torvane::GetReference>().gearShifts = {{1, 0.05f}, {2, 0.1f}, {3, 0.15f}, {4, 0.2f}};

    auto& editor = root.addComponent<Torvane::VehicleEditorAI>();
    editor.GapBetweenWheels = 0.8f;
    editor.SuspentionForce = 60000.0f;
    editor.Damper = 4000.0f;
    auto& references = root.addComponent<Torvane::ReferencesAI>();
    references.GroundRayPt = groundCheck;
    references.wheels = wheels;

    const std::array<const char*, 4> wheelNames{"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    std::array<ds::SceneObject*, 4> wheelObjects{};
    for (std::size_t i = 0; i < wheelNames.size(); ++i) {
        ds::SceneObject& wheel = child(scene, wheels, wheelNames[i], {0.0f, 0.0f, 0.0f});
        wheelObjects[i] = &wheel;
        wheel.addComponent<ds::RigidBody>().mass = kWheelMassKg;
        wheel.addComponent<ds::SphereCollider>();
        auto& joint = wheel.addComponent<ds::ConfigurableJoint>();
        joint.connectedBody = body;
        joint.xMotion = ds::JointMotion::Locked;
        joint.zMotion = ds::JointMotion::Locked;
        joint.yMotion = ds::JointMotion::Limited;
        joint.linearLimit = 0.25f;
        joint.yDrive.maximumForce = 40000.0f;

        ds::SceneObject& holder = child(scene, wheel, "Holder", {0.0f, 0.0f, 0.0f});
        ds::SceneObject& tire = child(scene, holder, "Tire", {0.0f, 0.0f, 0.0f});
        controller.TireMeshes.emplace_back(tire);
        if (i < 2) controller.TurnTires.emplace_back(tire);
        ds::SceneObject& skid = child(scene, holder, "Skid", {0.0f, 0.0f, 0.0f});
        skid.addComponent<Torvane::SkidTrail>();
        skid.addComponent<Torvane::TyreSmoke>();
        skid.addComponent<Torvane::SkidMarksAi>().carController = controller;
    }
    references.wheelFL = *wheelObjects[0];
    references.wheelFR = *wheelObjects[1];
    references.wheelRL = *wheelObjects[2];
    references.wheelRR = *wheelObjects[3];
    // The layout goes in before any component starts; from then on ReferencesAI keeps it.
    editor.applyLayout();
    return root;
}

void AiCarTemplate::release(ds::SceneObject& car) {
    if (auto* body = car.getComponent<ds::RigidBody>()) body->isKinematic = false;
    if (auto* controller = car.getComponent<Torvane::AiCarContrtoller>()) controller->setEnabled(true);
}

Torvane::CourseFollower& AiCarTemplate::lead(ds::Scene& scene, ds::SceneObject& car, const ds::RacingLine& course) {
    ds::SceneObject& target = scene.createObject(car.name() + "Target");
    auto& follower = target.addComponent<Torvane::CourseFollower>();
    follower.car = car;
    follower.setCourse(course);
    follower.follow();
    if (auto* controller = car.getComponent<Torvane::AiCarContrtoller>()) controller->TargetTransform = target;
    return follower;
}

}  // namespace scenes
