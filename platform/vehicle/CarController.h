#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/AnimationCurve.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace ds {

class RigidBody;

/// What a driver asks of the car, whoever the driver is (keys, touch controls, a gamepad or the
/// autopilot). Values outside the ranges are clamped by the controller.
struct CarInput {
    float throttle = 0.0f;   ///< 0..1
    float brake = 0.0f;      ///< 0..1; held at a standstill it drives backwards
    float steer = 0.0f;      ///< -1 (left) .. 1 (right)
    float handbrake = 0.0f;  ///< 0..1
};

/// The player's car: a ray-cast vehicle on the car's own rigid body. Four suspension rays give
/// spring, damper and anti-roll forces; the tyres give grip within a friction circle; the engine
/// turns a torque curve through an automatic gearbox into drive at the rear wheels. Wheels 0 and 1
/// are the front (steered) pair, 2 and 3 the rear (driven) pair, left before right.
///
/// Inputs come only through `setInput`; everything is applied in the physics step.
class CarController : public Component {
    DS_COMPONENT(CarController)
public:
    static constexpr std::size_t kWheelCount = 4;

    /// What one wheel saw in the last physics step (for the renderer and the tests).
    struct WheelState {
        bool grounded = false;
        float compression = 0.0f;    ///< m the spring is shortened by
        float load = 0.0f;           ///< N along the contact normal
        float steerDegrees = 0.0f;   ///< positive to the right
        float spinDegrees = 0.0f;    ///< accumulated roll angle
        Vec3 contactPoint{0.0f};
        // How the tyre moves over the ground, read before this step's forces; 0 and false while
        // the wheel is in the air or the body is kinematic. Readouts only: nothing drives by them.
        float sideSlip = 0.0f;       ///< m/s the tyre slides sideways, positive to the right
        float rollSpeed = 0.0f;      ///< m/s along the wheel's heading, negative backwards
        bool locked = false;         ///< braked past its grip: the tyre slides rather than rolls
    };

    // --- Authored settings ---
    float maxForwardSpeedKmh = 200.0f;
    float maxReverseSpeedKmh = 30.0f;
    /// Local attachment points of the springs' tops, front-left, front-right, rear-left, rear-right.
    std::vector<Vec3> wheelAnchors{{-0.8f, 0.0f, 1.3f}, {0.8f, 0.0f, 1.3f}, {-0.8f, 0.0f, -1.3f}, {0.8f, 0.0f, -1.3f}};
    float wheelRadius = 0.35f;           ///< m
    float suspensionRestLength = 0.4f;   ///< m from the anchor to the wheel centre at rest
    float suspensionSpring = 40000.0f;   ///< N/m
    float suspensionDamper = 4000.0f;    ///< N·s/m
    float antiRollStiffness = 12000.0f;  ///< N per m of compression difference on an axle
    /// Engine torque (N·m) by rpm.
    AnimationCurve engineTorqueCurve;
    float idleRpm = 900.0f;
    float redlineRpm = 6800.0f;
    float upshiftRpm = 6000.0f;
    float downshiftRpm = 2800.0f;
    std::vector<float> gearRatios{3.3f, 2.2f, 1.6f, 1.25f, 1.0f};
    float reverseRatio = 3.2f;
    float finalDrive = 3.7f;
    float brakeForce = 12000.0f;      ///< N over all four wheels at full brake
    float handbrakeForce = 6000.0f;   ///< N over the rear wheels
    float maxSteerAngle = 32.0f;      ///< degrees at a standstill
    float highSpeedSteerAngle = 7.0f; ///< degrees at `steerLimitSpeedKmh` and above
    float steerLimitSpeedKmh = 160.0f;
    float steerSpeed = 200.0f;        ///< degrees per second the wheels turn at
    float tyreFriction = 1.3f;        ///< friction coefficient of the tyres
    /// Scales what the tyres hold on the road under them (the map's road surface; 1 changes nothing).
    float roadGrip = 1.0f;
    float handbrakeGrip = 0.45f;      ///< share of rear grip left with the handbrake fully on
    float rollingResistance = 0.015f; ///< share of the load that resists rolling

    // --- Driving ---
    void setInput(const CarInput& input);
    const CarInput& input() const { return m_input; }
    /// The top speed the engine drives the car to, forwards (km/h, >= 0).
    void setMaxForwardSpeed(float kmPerHour);

    // --- Readouts ---
    /// Speed along the car's forward axis, negative when reversing (km/h).
    float speedKmh() const { return m_forwardSpeed * 3.6f; }
    float forwardSpeed() const { return m_forwardSpeed; }  ///< m/s
    /// 1.. forward gears, -1 reverse.
    std::int32_t gear() const { return m_gear; }
    float engineRpm() const { return m_rpm; }
    float steerAngleDegrees() const { return m_steerDegrees; }
    const std::array<WheelState, kWheelCount>& wheels() const { return m_wheels; }
    std::size_t groundedWheelCount() const;

    // --- The formulas, for the tests ---
    /// The steering range in degrees at `speedKmh` (its magnitude is used).
    static float steerLimitDegrees(float speedKmh, float maxSteerAngle, float highSpeedSteerAngle,
                                   float steerLimitSpeedKmh);
    /// Engine rpm for a driven-wheel speed of `wheelSpeed` m/s in a gear of `ratio` (never below idle).
    static float rpmFor(float wheelSpeed, float ratio, float finalDrive, float wheelRadius, float idleRpm);
    /// The automatic gearbox: the forward gear (1-based) after one step at `rpm`.
    static std::int32_t shiftedGear(std::int32_t gear, float rpm, float upshiftRpm, float downshiftRpm,
                                    std::int32_t gearCount);

    static void describe(TypeBuilder<CarController>& t);

protected:
    void onCreate() override;
    void onPhysicsStep() override;

private:
    void updateGearbox(float forwardSpeed);
    float driveForce(float forwardSpeed) const;

    Ref<RigidBody> m_body;
    CarInput m_input;
    float m_forwardSpeed = 0.0f;
    float m_rpm = 0.0f;
    float m_steerDegrees = 0.0f;
    std::int32_t m_gear = 1;
    std::array<WheelState, kWheelCount> m_wheels{};
};

}  // namespace ds
