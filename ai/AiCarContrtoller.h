#pragma once

#include <limits>
#include <vector>

#include "ai/AiCarForces.h"
#include "platform/core/AnimationCurve.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/RaycastHit.h"

namespace ds {
class AudioSource;
class RigidBody;
class SceneObject;
}  // namespace ds

namespace Torvane {

class Sensors;

/// The computer car's driver and physics: every physics step it pushes its own rigid body with a
/// drive force, a yaw torque, a lateral grip force and a brake force shaped by its response
/// curves; every frame it derives its throttle, steering and brake commands from its
/// `TargetTransform` and its `Sensors`, turns the wheel meshes and sets the sound pitches.
/// A disabled controller applies and updates nothing.
class AiCarContrtoller : public ds::Component {
    DS_COMPONENT(AiCarContrtoller)
public:
    float SuspensionDistance = 0.2f;  ///< not used: the suspension is the wheel joints
    float suspensionForce = 30000.0f; ///< not used
    float suspensionDamper = 200.0f;  ///< not used
    ds::Ref<ds::SceneObject> groundCheck;   ///< ground ray origin; drive and brake act here
    ds::Ref<ds::SceneObject> fricAt;        ///< the grip force acts here
    ds::Ref<ds::SceneObject> CenterOfMass;  ///< its local position is the airborne centre of mass
    ds::Ref<ds::RigidBody> rb;
    float accelerationForce = 200.0f;
    float turnTorque = 100.0f;
    float brakeForce = 150.0f;
    float frictionForce = 70.0f;
    float roadGrip = 1.0f;  ///< the road surface's grip, scaling the grip and brake forces
    float dragAmount = 4.0f;
    float TurnAngle = 30.0f;      ///< degrees
    float maxRayLength = 0.8f;    ///< m
    float slerpTime = 0.2f;
    bool grounded = false;
    ds::Ref<ds::SceneObject> TargetTransform;
    std::vector<ds::Ref<ds::SceneObject>> TireMeshes;
    std::vector<ds::Ref<ds::SceneObject>> TurnTires;
    ds::AnimationCurve frictionCurve;
    ds::AnimationCurve accelerationCurve;
    bool separateReverseCurve = false;
    ds::AnimationCurve ReverseCurve;
    ds::AnimationCurve turnCurve;
    ds::AnimationCurve driftCurve;
    ds::AnimationCurve engineCurve;
    float speedValue = 0.0f;
    float fricValue = 0.0f;
    float turnValue = 0.0f;
    float curveVelocity = 0.0f;
    float brakeInput = 0.0f;
    ds::Vec3 carVelocity{0.0f};  ///< car space, refreshed each physics step
    ds::RaycastHit hit;
    std::vector<ds::Ref<ds::AudioSource>> engineSounds;  ///< 0 engine, 1 skid, optional 2 engine layer
    bool airDrag = false;
    float SkidEnable = 20.0f;  ///< m/s sideways
    float skidWidth = 0.12f;   ///< m
    float frictionAngle = 0.0f;  ///< not used
    float TurnAI = 1.0f;
    float SpeedAI = 1.0f;
    float brakeAI = 0.0f;
    ds::Vec3 targetPosition{0.0f};
    float brakeAngle = 30.0f;  ///< degrees
    ds::Ref<Sensors> sensorScript;
    float desiredTurning = 0.0f;  ///< degrees
    float VehicleGravity = -30.0f;
    ds::Vec3 centerOfMass_ground{0.0f};
    /// A turn its course follower commits it to (-1 left, +1 right, 0 none) while it turns a car
    /// that faces against the course back round: a target straight behind gives no steady side.
    float recoveryTurn = 0.0f;
    /// Set by its course follower: no throttle, brakes on (no room to pass, or finished).
    bool holdBrake = false;
    /// Set by its course follower: m/s the car may go now to make the bends ahead. Above it the
    /// throttle is off, and further above it the brakes are on.
    float speedLimit = std::numeric_limits<float>::infinity();
    /// Set by its course follower: × the top speed while close behind another car (see
    /// `AiCarForces::Tuning::slipstream`).
    float slipstream = 1.0f;

    void accelarationLogic();
    void turningLogic();
    void frictionLogic();
    void brakeLogic();
    /// Spins and steers the wheel meshes (also called by the stuck recovery while disabled).
    void tireVisuals();
    void audioControl();
    void SetTargetPosition(ds::Vec3 TargetPos);

    /// The plan of the last force step (what was pushed, where).
    const AiCarForces::StepPlan& lastStep() const { return m_plan; }
    /// The skid sound is heard while grounded and sliding faster than `SkidEnable` − 0.1 m/s.
    static bool skidAudible(bool grounded, float sidewaysSpeed, float SkidEnable);
    /// The body's world velocity along a frame's right, up and forward axes.
    static ds::Vec3 toCarSpace(const ds::Vec3& worldVelocity, const ds::Quat& rotation);

    static void describe(ds::TypeBuilder<AiCarContrtoller>& t);

protected:
    void onCreate() override;
    void onPhysicsStep() override;
    void onFrame() override;

private:
    AiCarForces::Tuning tuning() const;
    bool obstacleInPath() const;
    float turnmultiplyer() const;

    AiCarForces::StepPlan m_plan;
};

}  // namespace Torvane
