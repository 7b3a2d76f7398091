/*
 * Simulates a car once per physics step: setInput stores clamped controls, and onPhysicsStep turns
 * them into forces on the rigid body. The step settles gear and rpm, eases the steering, casts one
 * ray per wheel for compression and load, shifts load across each axle, and last pushes the body
 * at every grounded wheel. The order matters, since drive reads the rpm just computed and grip
 * reads the final loads. Wheel states carry over between steps because damping compares each
 * compression with the previous one.
 */
#include "platform/vehicle/CarController.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"

namespace ds {

DS_DEFINE_COMPONENT(CarController, Component)

namespace {
constexpr float kMpsToKmh = 3.6f;
// One turn is 2π radians, so 1 rad/s is about 9.55 rpm.
constexpr float kRadPerSecToRpm = 60.0f / (2.0f * std::numbers::pi_v<float>);
// A car slower than this (m/s) counts as standing: the brake then selects reverse.
constexpr float kStandstill = 1.0f;
// Share of the sideways slip a tyre cancels per step: all of it at once would fight the other
// wheels and shake; half of it is firm and stable at the 0.02 s step.
constexpr float kLateralCancelShare = 0.5f;
// Bounds the damper's share of the load: at the default 4000 N·s/m it stays within 20000 N either
// way.
constexpr float kMaxCompressionSpeed = 5.0f;  // m/s

void clearSlip(CarController::WheelState& wheel) {
    wheel.sideSlip = 0.0f;
    wheel.rollSpeed = 0.0f;
    wheel.locked = false;
}

CarInput clamped(const CarInput& in) {
    return CarInput{std::clamp(in.throttle, 0.0f, 1.0f), std::clamp(in.brake, 0.0f, 1.0f),
                    std::clamp(in.steer, -1.0f, 1.0f), std::clamp(in.handbrake, 0.0f, 1.0f)};
}
}  // namespace

void CarController::describe(TypeBuilder<CarController>& t) {
    t.field("maxForwardSpeedKmh", &CarController::maxForwardSpeedKmh)
        .field("maxReverseSpeedKmh", &CarController::maxReverseSpeedKmh)
        .field("wheelAnchors", &CarController::wheelAnchors)
        .field("wheelRadius", &CarController::wheelRadius)
        .field("suspensionRestLength", &CarController::suspensionRestLength)
        .field("suspensionSpring", &CarController::suspensionSpring)
        .field("suspensionDamper", &CarController::suspensionDamper)
        .field("antiRollStiffness", &CarController::antiRollStiffness)
        .field("engineTorqueCurve", &CarController::engineTorqueCurve)
        .field("idleRpm", &CarController::idleRpm)
        .field("redlineRpm", &CarController::redlineRpm)
        .field("upshiftRpm", &CarController::upshiftRpm)
        .field("downshiftRpm", &CarController::downshiftRpm)
        .field("gearRatios", &CarController::gearRatios)
        .field("reverseRatio", &CarController::reverseRatio)
        .field("finalDrive", &CarController::finalDrive)
        .field("brakeForce", &CarController::brakeForce)
        .field("handbrakeForce", &CarController::handbrakeForce)
        .field("maxSteerAngle", &CarController::maxSteerAngle)
        .field("highSpeedSteerAngle", &CarController::highSpeedSteerAngle)
        .field("steerLimitSpeedKmh", &CarController::steerLimitSpeedKmh)
        .field("steerSpeed", &CarController::steerSpeed)
        .field("tyreFriction", &CarController::tyreFriction)
        .field("roadGrip", &CarController::roadGrip)
        .field("handbrakeGrip", &CarController::handbrakeGrip)
        .field("rollingResistance", &CarController::rollingResistance)
        .property("speedKmh", [](const CarController& c) { return c.speedKmh(); })
        .property("gear", [](const CarController& c) { return c.gear(); })
        .property("engineRpm", [](const CarController& c) { return c.engineRpm(); })
        .operation("setMaxForwardSpeed", &CarController::setMaxForwardSpeed);
}

void CarController::setInput(const CarInput& input) { m_input = clamped(input); }

void CarController::setMaxForwardSpeed(float kmPerHour) { maxForwardSpeedKmh = std::max(kmPerHour, 0.0f); }

std::size_t CarController::groundedWheelCount() const {
    return static_cast<std::size_t>(
        std::count_if(m_wheels.begin(), m_wheels.end(), [](const WheelState& w) { return w.grounded; }));
}

float CarController::steerLimitDegrees(float speedKmh, float maxSteerAngle, float highSpeedSteerAngle,
                                       float steerLimitSpeedKmh) {
    // Avoids dividing by zero; the narrow high-speed angle then applies at every speed.
    if (steerLimitSpeedKmh <= 0.0f) return highSpeedSteerAngle;
    const float share = std::clamp(std::abs(speedKmh) / steerLimitSpeedKmh, 0.0f, 1.0f);
    // With the defaults, 80 km/h gives a share of 0.5 and a limit of 32 - 25 × 0.5 = 19.5 degrees.
    return maxSteerAngle + (highSpeedSteerAngle - maxSteerAngle) * share;
}

float CarController::rpmFor(float wheelSpeed, float ratio, float finalDriveRatio, float radius, float idle) {
    if (radius <= 0.0f) return idle;
    const float wheelRpm = std::abs(wheelSpeed) / radius * kRadPerSecToRpm;
    // At 20 m/s on a 0.35 m wheel the wheel turns at about 546 rpm; first gear (3.3 × 3.7) makes
    // that about 6660 engine rpm.
    return std::max(idle, wheelRpm * std::abs(ratio) * finalDriveRatio);
}

std::int32_t CarController::shiftedGear(std::int32_t gear, float rpm, float upshift, float downshift,
                                        std::int32_t gearCount) {
    if (gear < 1) return gear;
    // Moves one gear at most per call. The thresholds need a wide gap: shifting from 3.3 to 2.2 at
    // 6000 rpm drops the engine to 4000, still above the default downshift at 2800, so it does not
    // shift straight back.
    if (rpm > upshift && gear < gearCount) return gear + 1;
    if (rpm < downshift && gear > 1) return gear - 1;
    return gear;
}

void CarController::onCreate() {
    m_body = getComponent<RigidBody>();
    // Gives readers such as the engine sound an idling rpm before the first physics step.
    m_rpm = idleRpm;
}

void CarController::updateGearbox(float forwardSpeed) {
    // Holding the brake at a standstill selects reverse; the throttle selects first again.
    if (m_gear >= 1 && m_input.brake > 0.1f && m_input.throttle < 0.1f && forwardSpeed < kStandstill) {
        // The speed test is signed, so a car already rolling backwards at any speed also gets
        // reverse.
        m_gear = -1;
    } else if (m_gear == -1 && m_input.throttle > 0.1f && forwardSpeed > -kStandstill) {
        m_gear = 1;
    }
    // Forward gears count from 1 and the list from 0; m_gear jumps between -1 and 1 and is never
    // 0.
    const float ratio = m_gear == -1 ? reverseRatio : gearRatios[static_cast<std::size_t>(m_gear - 1)];
    // The cap has to stay above upshiftRpm, or the rpm could never pass the upshift threshold.
    m_rpm = std::min(rpmFor(forwardSpeed, ratio, finalDrive, wheelRadius, idleRpm), redlineRpm);
    if (m_gear >= 1) {
        // The new gear's ratio already counts in this step's drive force, while m_rpm follows it
        // from the next step.
        m_gear = shiftedGear(m_gear, m_rpm, upshiftRpm, downshiftRpm, static_cast<std::int32_t>(gearRatios.size()));
    }
}

float CarController::driveForce(float forwardSpeed) const {
    const bool reversing = m_gear == -1;
    const float pedal = reversing ? m_input.brake : m_input.throttle;
    if (pedal <= 0.0f) return 0.0f;
    // At top speed the engine merely stops pushing. Nothing here holds the car back, so a slope
    // can carry it faster.
    if (!reversing && forwardSpeed * kMpsToKmh >= maxForwardSpeedKmh) return 0.0f;
    if (reversing && -forwardSpeed * kMpsToKmh >= maxReverseSpeedKmh) return 0.0f;
    const float ratio = reversing ? reverseRatio : gearRatios[static_cast<std::size_t>(m_gear - 1)];
    const float torque = engineTorqueCurve.evaluate(m_rpm) * ratio * finalDrive;
    // Torque at the wheel over its radius is the push on the road: 200 N·m in first gear gives 200
    // × 3.3 × 3.7 / 0.35, about 6980 N, for the driven wheels together.
    const float force = pedal * torque / wheelRadius;
    // reverseRatio is a positive number, so the backward direction is added here.
    return reversing ? -force : force;
}

void CarController::onPhysicsStep() {
    RigidBody* body = m_body.get();
    // The code below indexes the gear ratios and four anchors unchecked, so short lists must stop
    // here.
    if (body == nullptr || gearRatios.empty() || wheelAnchors.size() < kWheelCount) return;
    if (body->isKinematic) {
        // A held car slides nowhere; stale readings would keep its skids going.
        for (WheelState& wheel : m_wheels) clearSlip(wheel);
        // Gear, rpm, steering and compression keep their last values until the body is dynamic
        // again.
        return;
    }
    const float dt = engine().time().fixedDeltaTime();
    const Transform& own = transform();
    const Quat rotation = own.rotation();
    const Vec3 up = rotation * kUp;
    const Vec3 forward = rotation * kForward;
    const Vec3 right = rotation * kRight;

    // Set before the steering limit is worked out, because speedKmh reads this field.
    m_forwardSpeed = glm::dot(body->velocity(), forward);
    updateGearbox(m_forwardSpeed);

    const float limit = steerLimitDegrees(speedKmh(), maxSteerAngle, highSpeedSteerAngle, steerLimitSpeedKmh);
    const float wantedSteer = m_input.steer * limit;
    const float maxTurn = steerSpeed * dt;
    // At 200 degrees per second and a 0.02 s step the wheels turn 4 degrees at most, so straight
    // ahead to the full 32 takes 8 steps.
    m_steerDegrees += std::clamp(wantedSteer - m_steerDegrees, -maxTurn, maxTurn);

    // Each wheel answers for a quarter of the mass, so the four together do not correct the car's
    // motion several times over.
    const float wheelMass = body->mass / static_cast<float>(kWheelCount);
    const float drive = driveForce(m_forwardSpeed);
    // Reaches from the anchor to the bottom of the tyre with the spring at rest, 0.75 m by
    // default; a longer hit means the wheel hangs free.
    const float rayLength = suspensionRestLength + wheelRadius;
    // x × 1 is exact, so a road of grip 1 leaves every result as the tyres alone give it.
    const float friction = tyreFriction * roadGrip;

    // Suspension first: the loads set what the tyres can grip.
    for (std::size_t i = 0; i < kWheelCount; ++i) {
        WheelState& wheel = m_wheels[i];
        const Vec3 anchor = own.transformPoint(wheelAnchors[i]);
        const RaycastHit ground = Physics::raycast(engine(), anchor, -up, rayLength, kDefaultRaycastLayers, QueryTriggers::Ignore);
        // This and the grounded flag must be read before they are overwritten: they still hold the
        // last step's result.
        const float previousCompression = wheel.compression;
        const bool wasGrounded = wheel.grounded;
        wheel.grounded = static_cast<bool>(ground);
        wheel.steerDegrees = i < 2 ? m_steerDegrees : 0.0f;
        if (!wheel.grounded) {
            wheel.compression = 0.0f;
            wheel.load = 0.0f;
            clearSlip(wheel);
            continue;
        }
        // Ground hit at 0.65 m on a 0.75 m ray shortens the spring by 0.10 m, worth 4000 N at the
        // default stiffness.
        wheel.compression = std::max(0.0f, rayLength - ground.distance);
        wheel.contactPoint = ground.point;
        // On touchdown there is no earlier compression to differ from: a jump from 0 would read
        // as a violent compression and bounce the car off the ground.
        const float compressionSpeed =
            wasGrounded ? std::clamp((wheel.compression - previousCompression) / dt, -kMaxCompressionSpeed,
                                     kMaxCompressionSpeed)
                        : 0.0f;
        // A fast rebound can make the damper outweigh the spring; without the floor the wheel
        // would pull the car down onto the road.
        wheel.load = std::max(0.0f, suspensionSpring * wheel.compression + suspensionDamper * compressionSpeed);
    }

    // Anti-roll: each axle's compression difference pushes the compressed side up, the other down.
    for (std::size_t axle = 0; axle < 2; ++axle) {
        WheelState& left = m_wheels[axle * 2];
        WheelState& rightWheel = m_wheels[axle * 2 + 1];
        // Compressions of 0.10 and 0.05 m give 600 N at the default stiffness, added on the left
        // and taken off the right. A wheel in the air counts as 0 and stays without load.
        const float roll = (left.compression - rightWheel.compression) * antiRollStiffness;
        if (left.grounded) left.load = std::max(0.0f, left.load + roll);
        if (rightWheel.grounded) rightWheel.load = std::max(0.0f, rightWheel.load - roll);
    }

    std::size_t drivenOnGround = 0;
    for (std::size_t i = 2; i < kWheelCount; ++i) drivenOnGround += m_wheels[i].grounded ? 1u : 0u;

    for (std::size_t i = 0; i < kWheelCount; ++i) {
        WheelState& wheel = m_wheels[i];
        const Vec3 anchor = own.transformPoint(wheelAnchors[i]);
        if (!wheel.grounded) continue;
        body->addForceAtPosition(up * wheel.load, anchor);

        const Quat steer = glm::angleAxis(glm::radians(wheel.steerDegrees), up);
        const Vec3 wheelForward = steer * forward;
        const Vec3 wheelRight = steer * right;
        // Includes the body's rotation, so a spinning car's tyres slip even where its centre
        // barely moves.
        const Vec3 pointVelocity = body->getPointVelocity(wheel.contactPoint);
        const float sideSpeed = glm::dot(pointVelocity, wheelRight);
        const float rollSpeed = glm::dot(pointVelocity, wheelForward);
        // The remainder keeps the angle within one turn, so it does not lose precision on a long
        // drive; it is negative after rolling backwards.
        wheel.spinDegrees = std::fmod(wheel.spinDegrees + glm::degrees(rollSpeed / wheelRadius * dt), 360.0f);

        const bool rear = i >= 2;
        float grip = friction * wheel.load;
        // With the default 0.45, a half-pulled handbrake leaves 1 - 0.55 × 0.5 = 0.725 of the rear
        // grip.
        if (rear) grip *= 1.0f - (1.0f - handbrakeGrip) * m_input.handbrake;

        // Speed × mass / dt would stop the slide in one step: 1 m/s on 300 kg at 0.02 s is 15000
        // N, of which half is asked for.
        float lateral = -sideSpeed * wheelMass / dt * kLateralCancelShare;
        float longitudinal = 0.0f;
        // The drive is shared by the rear wheels that touch the ground, so a single one gets it
        // all.
        if (rear && drivenOnGround > 0) longitudinal += drive / static_cast<float>(drivenOnGround);

        // Brakes and rolling resistance oppose the roll, never more than stops the wheel this step.
        // In reverse the brake pedal drives, so the throttle is what brakes.
        const float pedal = m_gear == -1 ? m_input.throttle : m_input.brake;
        float braking = brakeForce / static_cast<float>(kWheelCount) * pedal;
        if (rear) braking += handbrakeForce * 0.5f * m_input.handbrake;
        braking += rollingResistance * wheel.load;
        // A 300 kg share rolling at 0.1 m/s needs just 1500 N to stop in 0.02 s; full braking
        // beyond that would throw the wheel into reverse and make a stopped car jitter.
        const float stopping = std::abs(rollSpeed) * wheelMass / dt;
        const float resist = std::min(braking, stopping);
        longitudinal -= rollSpeed > 0.0f ? resist : (rollSpeed < 0.0f ? -resist : 0.0f);

        // The friction circle: together the two never exceed what the load can hold.
        const float total = std::sqrt(lateral * lateral + longitudinal * longitudinal);
        wheel.sideSlip = sideSpeed;
        wheel.rollSpeed = rollSpeed;
        // A brake that alone asks more than the tyre holds stops the wheel turning.
        wheel.locked = (pedal > 0.0f || (rear && m_input.handbrake > 0.0f)) && resist > grip;
        if (total > grip && total > 0.0f) {
            // Both parts shrink by the same factor, which keeps the direction of the force: 6000
            // and 8000 N against a grip of 5000 become 3000 and 4000.
            lateral *= grip / total;
            longitudinal *= grip / total;
        }
        body->addForceAtPosition(wheelRight * lateral + wheelForward * longitudinal, wheel.contactPoint);
    }
}

}  // namespace ds
