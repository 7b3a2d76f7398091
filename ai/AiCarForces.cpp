/*
 * Works out an AI car's forces and commands as plain arithmetic on the records passed in, keeping
 * nothing between calls. `plan` turns velocity, commands and tuning into drive, torque, grip and
 * brake, and fills these in only when the ground ray hit. `commands` works per frame from the
 * target's direction, with a turn angle the caller kept from an earlier `plan`. Vectors too short
 * to have a direction give zero instead of a division by almost nothing.
 */
#include "ai/AiCarForces.h"

#include <algorithm>
#include <cmath>

namespace Torvane {

namespace {
// Below this the forward speed counts as standing: no steering torque and no brake.
constexpr float kRollingSpeed = 0.1f;
// Throttle commands within ±this drive nothing.
constexpr float kThrottleDeadZone = 0.1f;
// The strengths were tuned as per-millisecond figures: × dt × 1000 turns them into this step's.
constexpr float kStrengthScale = 1000.0f;
constexpr float kGripScale = 50.0f;
// Speeds enter the speed curves in hundreds of m/s, sideways speed the drift curve in 70s.
constexpr float kCurveSpeedUnit = 100.0f;
constexpr float kDriftSpeedUnit = 70.0f;
constexpr float kDrag = 0.1f;
constexpr float kTinyLength = 1e-6f;

ds::Vec3 normalizedOrZero(const ds::Vec3& v) {
    const float length = glm::length(v);
    return length > kTinyLength ? v / length : ds::Vec3(0.0f);
}

float angleDegrees(const ds::Vec3& a, const ds::Vec3& b) {
    const float lengths = glm::length(a) * glm::length(b);
    if (lengths < kTinyLength) return 0.0f;
    // Rounding can push the cosine just past 1, where `acos` gives NaN.
    const float cosine = std::clamp(glm::dot(a, b) / lengths, -1.0f, 1.0f);
    return glm::degrees(std::acos(cosine));
}
}  // namespace

float AiCarForces::evaluate(const ds::AnimationCurve* curve, float at) {
    // A curve left unauthored is flat zero, like an empty curve.
    return curve != nullptr ? curve->evaluate(at) : 0.0f;
}

float AiCarForces::levelAngleDegrees(const ds::Vec3& carPosition, const ds::Vec3& forward, const ds::Vec3& target) {
    // The target takes the car's own height, so a target uphill or downhill adds nothing to the
    // angle.
    const ds::Vec3 toTarget = normalizedOrZero(ds::Vec3(target.x, carPosition.y, target.z) - carPosition);
    const ds::Vec3 heading = normalizedOrZero(ds::Vec3(forward.x, 0.0f, forward.z));
    return angleDegrees(toTarget, heading);
}

ds::Vec3 AiCarForces::gripForce(const ds::Vec3& sideways, float fricValue, float mass, float dt) {
    // Stopping the slide within one step takes mass × speed / dt: 1000 kg at 0.02 m/s with dt 0.02
    // allows 1000 N, so a grip of 3500 N is cut to that. Without the cap the push would throw the
    // car back the other way. `dt` must be above zero.
    const float limit = mass * glm::length(sideways) / dt;
    ds::Vec3 grip = -normalizedOrZero(sideways) * (fricValue * kGripScale);
    const float length = glm::length(grip);
    if (length > limit && length > 0.0f) grip *= limit / length;
    return grip;
}

ds::Vec3 AiCarForces::gravityShare(const ds::Vec3& right, float gravity, float mass) {
    const float lengthSquared = glm::dot(right, right);
    if (lengthSquared < kTinyLength) return ds::Vec3(0.0f);
    const ds::Vec3 weight = ds::kUp * (gravity * mass);
    // Dividing by the squared length makes this a true projection even if `right` is not of unit
    // length.
    return right * (glm::dot(weight, right) / lengthSquared);
}

ds::Vec3 AiCarForces::groundCentreOfMass(std::span<const ds::Vec3> wheelLocalPositions) {
    ds::Vec3 sum(0.0f);
    for (const ds::Vec3& p : wheelLocalPositions) sum += p;
    // 0.25 whatever the count: the cars have four wheels, and the average is what is meant.
    return {0.25f * sum.x, 0.0f, 0.25f * sum.z};
}

float AiCarForces::steeringYawDegrees(float desiredTurning, float TurnAngle, float TurnAI, bool obstacleInPath,
                                      float turnmultiplyer) {
    // A target 50 degrees off with a `TurnAngle` of 30 gives 30, and `TurnAI` -0.5 turns that into
    // -15.
    const float angle = std::min(desiredTurning, TurnAngle);
    return obstacleInPath ? angle * -turnmultiplyer : angle * TurnAI;
}

// Computes the reported values first, so they are filled in for an airborne car too, then leaves
// early if there is no ground to push against.
AiCarForces::StepPlan AiCarForces::plan(const StepState& s, const Tuning& t) {
    StepPlan p;
    const ds::Vec3& v = s.carVelocity;
    p.curveVelocity = glm::length(v) / kCurveSpeedUnit;

    const float multiplier = s.obstacleInPath ? s.turnmultiplyer : s.TurnAI;
    // The flipped sign makes a positive `turnmultiplyer` steer left, where a positive `TurnAI`
    // steers right.
    const float sign = s.obstacleInPath ? -kStrengthScale : kStrengthScale;

    // A braking command of -1 comes out positive: 150 × 1 × -1 × 0.02 × -1000 = 3000.
    p.brakeInput = t.brakeForce * t.roadGrip * s.brakeAI * s.dt * -kStrengthScale;

    const float drive = t.accelerationForce * s.SpeedAI * s.dt * kStrengthScale;
    const float forwardSpeed = std::abs(v.z) / kCurveSpeedUnit;
    // The reverse curve needs the car to be rolling backwards already; reverse throttle against
    // forward motion still reads the acceleration curve.
    if (t.separateReverseCurve && drive < 0.0f && v.z < 0.0f) {
        p.speedValue = drive * evaluate(t.ReverseCurve, forwardSpeed);
    } else {
        // At 53 m/s a slipstream of 1.06 reads the curve at 0.5 instead of 0.53. Values below 1
        // count as 1, which also rules out a division by zero.
        p.speedValue = drive * evaluate(t.accelerationCurve, forwardSpeed / std::max(t.slipstream, 1.0f));
    }

    p.fricValue = t.frictionForce * t.roadGrip * evaluate(t.frictionCurve, glm::length(v) / kCurveSpeedUnit);
    p.desiredTurning = levelAngleDegrees(s.carPosition, s.forward, s.targetPosition);
    p.turnValue = t.turnTorque * multiplier * s.dt * sign * evaluate(t.turnCurve, p.desiredTurning / t.TurnAngle);

    p.linearDrag = kDrag;
    if (!s.rayHit) {
        p.grounded = false;
        p.groundCentreOfMass = false;
        if (!t.airDrag) p.angularDrag = kDrag;
        return p;
    }

    if (s.SpeedAI > kThrottleDeadZone || s.SpeedAI < -kThrottleDeadZone) {
        p.drive = Push{s.forward * p.speedValue, s.groundCheckPosition};
    }

    if (v.z > kRollingSpeed) {
        p.torque = s.up * p.turnValue;
    } else if (v.z < -kRollingSpeed) {
        p.torque = s.up * -p.turnValue;  // steering reverses when rolling backwards
    }

    const ds::Vec3 sideways = v.x * s.right;
    const ds::Vec3 grip = gripForce(sideways, p.fricValue, s.mass, s.dt);
    const ds::Vec3 share = gravityShare(s.right, t.VehicleGravity, s.mass);
    // Taking the share away cancels gravity's sideways pull, so the car does not creep down a
    // banked road. It comes after the cap in `gripForce`, so it is not limited by it.
    p.grip = Push{grip - share, s.fricAtPosition};

    if (v.z > kRollingSpeed) {
        // A positive `brakeInput` pushes against the motion here, and forwards in the branch for
        // rolling back.
        p.brake = Push{s.forward * -p.brakeInput, s.groundCheckPosition};
    } else if (v.z < -kRollingSpeed) {
        p.brake = Push{s.forward * p.brakeInput, s.groundCheckPosition};
    }

    p.angularDrag = t.dragAmount * evaluate(t.driftCurve, std::abs(v.x) / kDriftSpeedUnit);
    p.grounded = true;
    p.groundCentreOfMass = true;
    return p;
}

// Steering and brake are decided anew on each call; only the throttle can carry over from
// `current`.
AiCarForces::Commands AiCarForces::commands(const FrameState& s, Commands current) {
    Commands c = current;
    const ds::Vec3 offset = s.targetPosition - s.carPosition;
    const ds::Vec3 direction = normalizedOrZero(offset);

    const bool offCourse = angleDegrees(direction, s.forward) > s.brakeAngle;
    c.brakeAI = (offCourse || s.obstacleInPath) && s.forwardSpeed > 15.0f ? -1.0f : 0.0f;

    const float distance = glm::length(offset);
    // This close the direction swings with the smallest movement, so the car steers straight and
    // keeps its throttle.
    if (distance <= 1.0f) {
        c.TurnAI = 0.0f;
        return c;
    }
    // A target behind the car but within 5 m leaves the throttle unchanged; further back, full
    // throttle brings the car round.
    if (glm::dot(direction, s.forward) > 0.0f || distance > 5.0f) c.SpeedAI = 1.0f;

    const float k = evaluate(s.turnCurve, s.desiredTurning / s.TurnAngle);
    // Signed about world up, a zero triple product counting as positive: a target straight behind
    // steers by +k, one dead ahead (angle 0, not above 0) by -k.
    const float side = glm::dot(glm::cross(s.forward, direction), ds::kUp);
    // Forward +z and a target towards +x cross to +y, so a target on the right has a positive
    // angle.
    const float signedAngle = side < 0.0f ? -angleDegrees(s.forward, direction) : angleDegrees(s.forward, direction);
    c.TurnAI = signedAngle > 0.0f ? k : -k;
    return c;
}

}  // namespace Torvane
