#include "scenes/AiCarTemplate.h"

#include <algorithm>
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
#include "scenes/RaceContent.h"

namespace scenes {

namespace {

constexpr float kSensorLength = 10.0f;       // m
constexpr float kSideSensorYaw = 18.0f;      // degrees outward
constexpr float kSensorHeight = 0.15f;       // m above the body's origin
constexpr float kNoseZ = 2.15f;              // m: just ahead of the body box

/// The controller reads its drive curve in units of 100 m/s: full drive to 60 % of the top speed,
/// none at the top speed.
ds::AnimationCurve accelerationCurve(float topSpeed) {
    const float top = std::max(topSpeed, 1.0f) / 100.0f;
    const float knee = 0.6f * top;
    const float slope = -0.9f / (top - knee);
    return ds::AnimationCurve({{0.0f, 1.0f, 0.0f, 0.0f}, {knee, 0.9f, slope * 0.3f, slope * 0.3f}, {top, 0.0f, slope, 0.0f}});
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

const RivalTeam& AiCarTemplate::shippedTeam(ds::Engine& engine, int mapIndex) {
    static const RivalTeam kNone;
    const CarRoster* roster = RaceContent::of(engine).findCars();
    if (roster == nullptr || mapIndex < 0 || mapIndex >= static_cast<int>(CarRoster::kMapNames.size())) return kNone;
    return roster->rivals[static_cast<std::size_t>(mapIndex)];
}

const ds::Template& AiCarTemplate::registerWith(ds::Engine& engine) {
    return engine.templates().add(std::string(kName), [](ds::Scene& scene) -> ds::SceneObject& {
        const RivalTeam& team = shippedTeam(scene.engine(), 0);
        ds::SceneObject& car = build(scene, team.build);
        setTopSpeed(car, team.rivals[0].topSpeed);
        return car;
    });
}

void AiCarTemplate::setTopSpeed(ds::SceneObject& car, float topSpeed) {
    if (auto* controller = car.getComponent<Torvane::AiCarContrtoller>()) {
        controller->accelerationCurve = accelerationCurve(topSpeed);
    }
}

ds::SceneObject& AiCarTemplate::build(ds::Scene& scene, const RivalTeam::Build& tuning) {
    ds::SceneObject& root = scene.createObject("AiCar");
    auto& body = root.addComponent<ds::RigidBody>();
    body.mass = tuning.bodyMassKg;
    body.isKinematic = true;
    auto& box = root.addComponent<ds::BoxCollider>();
    // As wide as the wheels, so a wheel never touches a wall before the body does (a free
    // sphere pressed to a wall would roll up it).
    box.center = tuning.collider.center;
    box.size = tuning.collider.size;

    ds::SceneObject& groundCheck = child(scene, root, "GroundCheck", {0.0f, 0.0f, 0.0f});
    ds::SceneObject& fricAt = child(scene, root, "FricAt", {0.0f, 0.0f, 0.0f});
    ds::SceneObject& centre = child(scene, root, "CenterOfMass", {0.0f, -0.35f, 0.0f});
    ds::SceneObject& wheels = child(scene, root, "Wheels", {0.0f, 0.0f, 0.0f});

    // Sounds: the engine and the skid.
    ds::SceneObject& engineSound = child(scene, root, "EngineSound", {0.0f, 0.0f, 0.0f});
    auto& engineSource = engineSound.addComponent<ds::AudioSource>();
    engineSource.clip = GameSounds::clip(scene.engine(), GameSounds::kEngine);
    engineSource.loop = true;
    engineSource.volume = 0.6f;
    engineSource.spatialBlend = 1.0f;
    ds::SceneObject& skidSound = child(scene, root, "SkidSound", {0.0f, 0.0f, 0.0f});
    auto& skidSource = skidSound.addComponent<ds::AudioSource>();
    skidSource.clip = GameSounds::clip(scene.engine(), GameSounds::kSkid);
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
    controller.accelerationForce = tuning.accelerationForce;
    controller.turnTorque = tuning.turnTorque;
    controller.brakeForce = tuning.brakeForce;
    controller.frictionForce = tuning.frictionForce;
    controller.dragAmount = tuning.dragAmount;
    // A hard landing at speed can kick a car onto two wheels, where its ground ray misses and it
    // counts as airborne: without its grounded angular drag the roll then swings on undamped
    // until the car goes over or into a wall. Kept in the air, the drag settles it.
    controller.airDrag = true;
    controller.accelerationCurve = accelerationCurve(0.0f);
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
    editor.GapBetweenWheels = tuning.wheelGap;
    editor.SuspentionForce = tuning.suspensionForce;
    editor.Damper = tuning.suspensionDamper;
    editor.DeltaRayLength = tuning.groundRayReachM;
    auto& references = root.addComponent<Torvane::ReferencesAI>();
    references.GroundRayPt = groundCheck;
    references.wheels = wheels;

    const std::array<const char*, 4> wheelNames{"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    std::array<ds::SceneObject*, 4> wheelObjects{};
    for (std::size_t i = 0; i < wheelNames.size(); ++i) {
        ds::SceneObject& wheel = child(scene, wheels, wheelNames[i], {0.0f, 0.0f, 0.0f});
        wheelObjects[i] = &wheel;
        wheel.addComponent<ds::RigidBody>().mass = tuning.wheelMassKg;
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

void AiCarTemplate::setDriving(Torvane::CourseFollower& follower, const RivalTeam& team, std::size_t index) {
    if (index >= team.rivals.size()) return;
    const RivalTeam::Rival& rival = team.rivals[index];
    follower.leadDistance = rival.leadDistance;
    follower.leadTime = team.build.leadSeconds;
    follower.plannedBraking = team.build.plannedBrakingMps2;
    follower.cornerSpeedScale = rival.cornerSpeedScale;
}

}  // namespace scenes
