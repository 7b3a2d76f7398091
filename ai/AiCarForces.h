#pragma once

#include <optional>
#include <span>

#include "platform/core/AnimationCurve.h"
#include "platform/core/Math.h"

namespace Torvane {

/// The AI car's arithmetic, apart from the engine: what one physics step pushes and where, and
/// what one frame commands. `AiCarContrtoller` reads its body and objects into these records,
/// asks for the result and applies it, so every number can be checked without a physics world.
class AiCarForces {
public:
    /// A force (N, world) at a world point.
    struct Push {
        ds::Vec3 force{0.0f};
        ds::Vec3 point{0.0f};
    };

    /// The controller's authored strengths and curves, read for one step.
    struct Tuning {
        float accelerationForce = 200.0f;
        float turnTorque = 100.0f;
        float brakeForce = 150.0f;
        float frictionForce = 70.0f;
        /// The road surface's grip: scales the lateral grip and the brake (1 changes nothing).
        float roadGrip = 1.0f;
        float dragAmount = 4.0f;
        /// × the top speed: in another car's slipstream the drive curve reads the speed divided by
        /// this, so the car keeps pulling where it would have topped out (1 changes nothing).
        float slipstream = 1.0f;
        float TurnAngle = 30.0f;
        float VehicleGravity = -30.0f;  ///< m/s², along world up
        bool separateReverseCurve = false;
        bool airDrag = false;
        const ds::AnimationCurve* accelerationCurve = nullptr;
        const ds::AnimationCurve* ReverseCurve = nullptr;
        const ds::AnimationCurve* frictionCurve = nullptr;
        const ds::AnimationCurve* turnCurve = nullptr;
        const ds::AnimationCurve* driftCurve = nullptr;
    };

    /// The car as one physics step finds it (world space unless said otherwise).
    struct StepState {
        ds::Vec3 carVelocity{0.0f};  ///< car space: x right, y up, z forward (m/s)
        ds::Vec3 forward{0.0f, 0.0f, 1.0f};
        ds::Vec3 right{1.0f, 0.0f, 0.0f};
        ds::Vec3 up{0.0f, 1.0f, 0.0f};
        ds::Vec3 carPosition{0.0f};
        ds::Vec3 targetPosition{0.0f};
        ds::Vec3 groundCheckPosition{0.0f};
        ds::Vec3 fricAtPosition{0.0f};
        float mass = 1.0f;  ///< kg
        float dt = 0.02f;   ///< s
        bool rayHit = false;
        bool obstacleInPath = false;
        float turnmultiplyer = 1.0f;
        float TurnAI = 1.0f;
        float SpeedAI = 1.0f;
        float brakeAI = 0.0f;
    };

    /// What one step computes and applies.
    struct StepPlan {
        float curveVelocity = 0.0f;
        float brakeInput = 0.0f;
        float speedValue = 0.0f;
        float fricValue = 0.0f;
        float turnValue = 0.0f;
        float desiredTurning = 0.0f;  ///< degrees, 0..180
        bool grounded = false;
        std::optional<Push> drive;
        std::optional<ds::Vec3> torque;  ///< N·m about a world axis
        std::optional<Push> grip;
        std::optional<Push> brake;
        float linearDrag = 0.1f;
        /// Unset in the air with `airDrag`: the last ground value stays.
        std::optional<float> angularDrag;
        /// The grounded centre of mass, else the authored `CenterOfMass` one.
        bool groundCentreOfMass = false;
    };

    /// The commands one frame derives from the target and the sensors.
    struct Commands {
        float TurnAI = 1.0f;
        float SpeedAI = 1.0f;
        float brakeAI = 0.0f;
    };

    /// Inputs of one frame's command step.
    struct FrameState {
        ds::Vec3 carPosition{0.0f};
        ds::Vec3 forward{0.0f, 0.0f, 1.0f};
        ds::Vec3 targetPosition{0.0f};
        float forwardSpeed = 0.0f;    ///< vz of the last force step (m/s)
        float desiredTurning = 0.0f;  ///< degrees, of the last force step
        float brakeAngle = 30.0f;     ///< degrees
        float TurnAngle = 30.0f;      ///< degrees
        bool obstacleInPath = false;
        const ds::AnimationCurve* turnCurve = nullptr;
    };

    /// The whole force step B for one car.
    static StepPlan plan(const StepState& state, const Tuning& tuning);

    /// The command step C: `current` are the commands before the frame.
    static Commands commands(const FrameState& state, Commands current);

    /// Level angle in degrees (0..180) between the car's heading and the direction to the target,
    /// both flattened to the ground plane; 0 when either has no length.
    static float levelAngleDegrees(const ds::Vec3& carPosition, const ds::Vec3& forward, const ds::Vec3& target);

    /// Lateral grip: against the sideways velocity `sideways` (world, m/s), `fricValue` × 50 long,
    /// but never more than the force that cancels it in one step of `dt`.
    static ds::Vec3 gripForce(const ds::Vec3& sideways, float fricValue, float mass, float dt);

    /// The share of the car's weight (`gravity` m/s² along world up) that pulls along `right`.
    static ds::Vec3 gravityShare(const ds::Vec3& right, float gravity, float mass);

    /// Centre of mass on the ground: 0.25 × the sum of the wheel objects' local x and z.
    static ds::Vec3 groundCentreOfMass(std::span<const ds::Vec3> wheelLocalPositions);

    /// The steered wheels' yaw in degrees.
    static float steeringYawDegrees(float desiredTurning, float TurnAngle, float TurnAI, bool obstacleInPath,
                                    float turnmultiplyer);

private:
    static float evaluate(const ds::AnimationCurve* curve, float at);
};

}  // namespace Torvane
