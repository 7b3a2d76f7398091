/*
 * Checks the arithmetic of `AiCarForces` against numbers worked out by hand, with no engine or
 * scene. `plan` turns the state of one physics step and a tuning into optional forces, a torque
 * and drags; `commands` turns a frame's view of the target into steering, throttle and brake;
 * small helpers give angles and the centre of mass. The tests of `plan` start from `level` and
 * `Curves` and change just the fields they are about. An empty optional in a plan means no force
 * is applied, which the tests tell apart from a force of zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "ai/AiCarForces.h"

namespace Torvane {
namespace {

using ds::AnimationCurve;
using ds::Vec3;

// Step length in seconds. The expected forces below have it worked in (0.02 × 1000 kg = 20), so
// another value needs new numbers.
constexpr float kDt = 0.02f;

// The tolerance is absolute and per component. Near 15000, the largest force factor here,
// neighbouring floats are about 0.001 apart, so the default leaves room for a few roundings.
void expectVec(const Vec3& actual, const Vec3& expected, float tolerance = 1e-2f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

/// Curves whose values at the inputs used below are easy to work out by hand.
struct Curves {
    // The arguments run start input, start value, end input, end value.
    AnimationCurve accel = AnimationCurve::linear(0.0f, 1.0f, 1.0f, 0.0f);    // 1 - x
    AnimationCurve reverse = AnimationCurve::constant(0.25f);
    AnimationCurve friction = AnimationCurve::constant(1.0f);
    AnimationCurve turn = AnimationCurve::constant(0.5f);
    AnimationCurve drift = AnimationCurve::linear(0.0f, 1.0f, 1.0f, 0.5f);    // 1 - x/2

    // The tuning holds pointers to this object's curves, so the `Curves` must outlive it; each
    // test keeps one as a named local for that reason.
    AiCarForces::Tuning tuning() const {
        AiCarForces::Tuning t;  // the component's defaults: 200, 100, 150, 70, drag 4, 30°, -30
        t.accelerationCurve = &accel;
        t.ReverseCurve = &reverse;
        t.frictionCurve = &friction;
        t.turnCurve = &turn;
        t.driftCurve = &drift;
        return t;
    }
};

// A car of 1000 kg on level ground with its target 49 m or more ahead. The fields not set here
// keep the defaults of `StepState`, and the tests rely on its forward axis being +z.
AiCarForces::StepState level(const Vec3& carVelocity) {
    AiCarForces::StepState s;
    s.carVelocity = carVelocity;
    s.mass = 1000.0f;
    s.dt = kDt;
    s.rayHit = true;
    s.carPosition = {0.0f, 1.0f, 0.0f};
    s.targetPosition = {0.0f, 1.0f, 50.0f};
    // This point and the friction point differ, so a force applied at the wrong one of them fails
    // the test.
    s.groundCheckPosition = {0.0f, 0.5f, 0.2f};
    s.fricAtPosition = {0.0f, 0.4f, -0.3f};
    return s;
}

// The drive is 4000 × SpeedAI times a curve read at |vz| / 100: rolling back at 5 m/s gives 4000 ×
// 0.95 = 3800. Reverse throttle at -10 m/s gives -4000 × 0.25 = -1000 from `ReverseCurve`, or
// -4000 × 0.9 = -3600 from `accelerationCurve`. The yaw takes the sign of the motion: 100 × 0.5 ×
// 20 × 0.5 = 500 forwards, -500 rolling back.
TEST(AiCarForcesTest, DriveBrakeAndSteeringMagnitudesAndPoints) {
    const Curves curves;
    struct Row {
        const char* name;
        Vec3 velocity;
        float SpeedAI, TurnAI, brakeAI;
        bool separateReverse;
        std::optional<Vec3> drive;   // force at groundCheck
        std::optional<float> yaw;    // torque about up
        std::optional<Vec3> brake;   // force at groundCheck
    };
    // d = 200 × SpeedAI × 0.02 × 1000 = 4000 × SpeedAI; turn = 100 × TurnAI × 20 × 0.5;
    // brake input = 150 × brakeAI × 0.02 × -1000 = 3000 for brakeAI = -1.
    const Row rows[] = {
        {"full throttle at 20 m/s: 4000 × (1 - 0.2)", {0, 0, 20}, 1, 0.5f, 0, false, Vec3{0, 0, 3200}, 500.0f,
         Vec3{0, 0, 0}},
        {"braking at 20 m/s opposes the motion", {0, 0, 20}, 1, 0.5f, -1, false, Vec3{0, 0, 3200}, 500.0f,
         Vec3{0, 0, -3000}},
        {"braking while rolling back pushes forwards", {0, 0, -5}, 1, 0.5f, -1, false, Vec3{0, 0, 3800}, -500.0f,
         Vec3{0, 0, 3000}},
        {"standing (|vz| <= 0.1): no torque, no brake", {0, 0, 0.05f}, 1, 0.5f, -1, false, Vec3{0, 0, 3998},
         std::nullopt, std::nullopt},
        {"throttle within the dead zone drives nothing", {0, 0, 10}, 0.05f, 0.5f, 0, false, std::nullopt, 500.0f,
         Vec3{0, 0, 0}},
        {"reverse throttle rolling back uses ReverseCurve", {0, 0, -10}, -1, 0.5f, 0, true, Vec3{0, 0, -1000},
         -500.0f, Vec3{0, 0, 0}},
        {"reverse throttle rolling forwards uses accelerationCurve", {0, 0, 10}, -1, 0.5f, 0, true,
         Vec3{0, 0, -3600}, 500.0f, Vec3{0, 0, 0}},
        {"reverse throttle rolling back without the switch: accelerationCurve", {0, 0, -10}, -1, 0.5f, 0, false,
         Vec3{0, 0, -3600}, -500.0f, Vec3{0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AiCarForces::StepState s = level(row.velocity);
        s.SpeedAI = row.SpeedAI;
        s.TurnAI = row.TurnAI;
        s.brakeAI = row.brakeAI;
        AiCarForces::Tuning t = curves.tuning();
        t.separateReverseCurve = row.separateReverse;
        const AiCarForces::StepPlan p = AiCarForces::plan(s, t);

        // Presence is asserted before the value is read, since an empty optional must not be
        // dereferenced. A failed assertion leaves the whole test, so the rows after it do not run.
        ASSERT_EQ(p.drive.has_value(), row.drive.has_value());
        if (row.drive) {
            expectVec(p.drive->force, *row.drive);
            expectVec(p.drive->point, s.groundCheckPosition);
        }
        ASSERT_EQ(p.torque.has_value(), row.yaw.has_value());
        if (row.yaw) expectVec(*p.torque, Vec3{0, *row.yaw, 0});
        ASSERT_EQ(p.brake.has_value(), row.brake.has_value());
        if (row.brake) {
            expectVec(p.brake->force, *row.brake);
            expectVec(p.brake->point, s.groundCheckPosition);
        }
        EXPECT_TRUE(p.grounded);
        EXPECT_TRUE(p.groundCentreOfMass);
        EXPECT_FLOAT_EQ(p.linearDrag, 0.1f);
    }
}

TEST(AiCarForcesTest, ObstacleSteeringUsesTheSensorsSignAndMultiplier) {
    const Curves curves;
    AiCarForces::StepState s = level({0, 0, 12});
    // With a clear path this would give a torque of +500; the expected -1000 shows that the
    // sensors' multiplier replaces the driver's steering.
    s.TurnAI = 0.5f;
    s.obstacleInPath = true;
    s.turnmultiplyer = 1.0f;  // hit on the right
    // 100 × 1 × 0.02 × -1000 × 0.5 = -1000: a torque to the left.
    AiCarForces::StepPlan p = AiCarForces::plan(s, curves.tuning());
    EXPECT_FLOAT_EQ(p.turnValue, -1000.0f);
    expectVec(*p.torque, {0, -1000, 0});
    s.turnmultiplyer = -1.0f;
    p = AiCarForces::plan(s, curves.tuning());
    expectVec(*p.torque, {0, 1000, 0});
}

TEST(AiCarForcesTest, GripCancelsSlidingAndTheSidewaysPullOfGravity) {
    const Curves curves;
    // fricValue = 70 × 1; full grip 70 × 50 = 3500 N; the cap m|w|/dt = 1000 × |vx| / 0.02.
    struct Row {
        const char* name;
        float vx;
        Vec3 right;
        Vec3 force;
    };
    // On the 30° bank the answer is 15000 N along `right`, about (12990, 7500, 0). That is more
    // than the 3500 N of full grip, so the part that holds the car against gravity is not bound by
    // that limit.
    const float c = std::cos(glm::radians(30.0f));
    const float sn = std::sin(glm::radians(30.0f));
    const Row rows[] = {
        {"a slide to the right is gripped with 3500 N", 2.0f, {1, 0, 0}, {-3500, 0, 0}},
        {"a slide to the left", -3.0f, {1, 0, 0}, {3500, 0, 0}},
        {"a tiny drift is cancelled in one step: 1000 × 0.05 / 0.02", 0.05f, {1, 0, 0}, {-2500, 0, 0}},
        {"no drift, level: nothing", 0.0f, {1, 0, 0}, {0, 0, 0}},
        // Right side up 30°: weight 1000 × -30 along up projects to -15000 × right; minus that.
        {"banked, no drift: holds the car against the slope", 0.0f, {c, sn, 0}, {15000 * c, 15000 * sn, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AiCarForces::StepState s = level({row.vx, 0, 10});
        s.right = row.right;
        // Keeps the axes at right angles when the car is banked. The order matters: +z × +x is +y,
        // while the reverse would point down.
        s.up = glm::cross(s.forward, row.right);
        const AiCarForces::StepPlan p = AiCarForces::plan(s, curves.tuning());
        // Grip is present even where the expected force is zero, as in the row with no drift on
        // level ground.
        ASSERT_TRUE(p.grip.has_value());
        expectVec(p.grip->force, row.force);
        expectVec(p.grip->point, s.fricAtPosition);
    }
}

TEST(AiCarForcesTest, ARoadOfLessGripHoldsAndBrakesLessAndOneOfFullGripChangesNothing) {
    const Curves curves;
    // Sliding 2 m/s sideways and braking at 10 m/s: the grip (3500 N) is under its cap.
    AiCarForces::StepState s = level({2.0f, 0, 10});
    s.brakeAI = -1.0f;
    // Here `roadGrip` keeps its default, the reference for the two plans below.
    const AiCarForces::StepPlan own = AiCarForces::plan(s, curves.tuning());
    AiCarForces::Tuning t = curves.tuning();
    t.roadGrip = 1.0f;
    const AiCarForces::StepPlan full = AiCarForces::plan(s, t);
    ASSERT_TRUE(own.grip && own.brake && full.grip && full.brake);
    // Bit for bit: a map whose road grips fully races as before.
    EXPECT_EQ(full.grip->force, own.grip->force);
    // Exact comparison, unlike the tolerance used elsewhere: a factor of 1 must not change even
    // the last bit.
    EXPECT_EQ(full.brake->force, own.brake->force);
    t.roadGrip = 0.5f;
    const AiCarForces::StepPlan icy = AiCarForces::plan(s, t);
    ASSERT_TRUE(icy.grip && icy.brake);
    // Half grip turns 3500 N into 1750 N and the brake's 3000 N into 1500 N. The sliding cap of
    // 100000 N is far off, so it cannot hide the change.
    expectVec(icy.grip->force, 0.5f * own.grip->force);
    expectVec(icy.brake->force, 0.5f * own.brake->force);
}

TEST(AiCarForcesTest, CurvesReadTheirInputsInTheirOwnUnits) {
    const Curves curves;
    // Chosen so that the three curve inputs differ: total speed 12.5 / 100 = 0.125, forward speed
    // 12 / 100 = 0.12 and sideways speed 3.5 / 70 = 0.05. Swapping any two of them fails a check
    // below.
    AiCarForces::StepState s = level({3.5f, 0, 12});
    AiCarForces::Tuning t = curves.tuning();
    // The shared friction curve is constant and would give the same value for any input, so this
    // test needs a sloping one.
    const AnimationCurve friction = AnimationCurve::linear(0.0f, 1.0f, 1.0f, 0.0f);
    t.frictionCurve = &friction;
    const AiCarForces::StepPlan p = AiCarForces::plan(s, t);
    const float speed = std::sqrt(3.5f * 3.5f + 12.0f * 12.0f);  // 12.5
    EXPECT_NEAR(p.curveVelocity, speed / 100.0f, 1e-6f);
    EXPECT_NEAR(p.fricValue, 70.0f * (1.0f - 0.125f), 1e-3f);      // by speed / 100
    EXPECT_NEAR(p.speedValue, 4000.0f * (1.0f - 0.12f), 1e-2f);    // by |vz| / 100
    EXPECT_NEAR(*p.angularDrag, 4.0f * (1.0f - 0.025f), 1e-4f);    // by |vx| / 70
}

TEST(AiCarForcesTest, AirborneCarGetsNoForcesAndAirDrag) {
    const Curves curves;
    // Sliding and braking, which on the ground would give grip and brake forces; their absence
    // below is therefore due to `rayHit` alone.
    AiCarForces::StepState s = level({1, 0, 20});
    s.rayHit = false;
    s.brakeAI = -1.0f;
    for (const bool airDrag : {false, true}) {
        SCOPED_TRACE(airDrag ? "airDrag keeps the ground value" : "air drag 0.1");
        AiCarForces::Tuning t = curves.tuning();
        t.airDrag = airDrag;
        const AiCarForces::StepPlan p = AiCarForces::plan(s, t);
        EXPECT_FALSE(p.grounded);
        EXPECT_FALSE(p.drive || p.torque || p.grip || p.brake);
        EXPECT_FALSE(p.groundCentreOfMass);
        EXPECT_FLOAT_EQ(p.linearDrag, 0.1f);
        // An empty value asks for no new angular drag, so with the flag set the plan leaves it
        // alone; without the flag it becomes 0.1.
        EXPECT_EQ(p.angularDrag.has_value(), !airDrag);
        if (!airDrag) {
            EXPECT_FLOAT_EQ(*p.angularDrag, 0.1f);
        }
    }
}

// Both directions are flattened onto the ground plane before the angle is taken: (10, 5, 10)
// counts as (10, 10) and lies 45° from +z. The angle has no sign, so a target on the left also
// gives a positive 90. Where flattening leaves no length the answer is 0, not a NaN.
TEST(AiCarForcesTest, LevelAngleIgnoresHeightAndPitch) {
    const struct {
        const char* name;
        Vec3 car, forward, target;
        float degrees;
    } rows[] = {
        {"target 45° right and higher", {0, 0, 0}, {0, 0, 1}, {10, 5, 10}, 45.0f},
        {"pitched nose, target ahead", {0, 0, 0}, {0, 0.6f, 0.8f}, {0, -3, 10}, 0.0f},
        {"target behind", {1, 0, 1}, {0, 0, 1}, {1, 0, -9}, 180.0f},
        {"target 90° left", {0, 0, 0}, {0, 0, 1}, {-4, 0, 0}, 90.0f},
        {"target straight above: no level direction", {0, 0, 0}, {0, 0, 1}, {0, 7, 0}, 0.0f},
        {"nose straight up: no heading", {0, 0, 0}, {0, 1, 0}, {3, 0, 3}, 0.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(AiCarForces::levelAngleDegrees(row.car, row.forward, row.target), row.degrees, 1e-3f);
    }
}

TEST(AiCarForcesTest, CommandStep) {
    // The input is the wanted angle over 30: 20° gives 0.1 + 0.9 × 0.667 = 0.7, and 0.3° gives 0.1
    // + 0.9 × 0.01 = 0.109. For 40° the input passes 1 and the curve stays at 1. A target on the
    // left makes the result negative.
    const AnimationCurve turn = AnimationCurve::linear(0.0f, 0.1f, 1.0f, 1.0f);
    struct Row {
        const char* name;
        Vec3 target;
        float forwardSpeed, desiredTurning;
        bool obstacle;
        // In the order steering, throttle, brake. `before` holds the previous commands: a near
        // target keeps its throttle of 0.3, whereas an old brake of -1 is dropped once its cause
        // is gone.
        AiCarForces::Commands before, after;
    };
    // The car sits at the origin facing +z; turn(x) = 0.1 + 0.9x up to x = 1 (TurnAngle 30).
    const Row rows[] = {
        {"within 1 m: no steering, throttle kept", {0.5f, 0, 0.5f}, 3, 45, false, {0.7f, 0.3f, 0}, {0, 0.3f, 0}},
        // Straight behind, the triple product is 0, which counts as positive: steer right.
        {"behind within 5 m: throttle kept", {0, 0, -4}, 3, 180, false, {0.2f, 0.3f, 0}, {1, 0.3f, 0}},
        {"behind beyond 5 m: throttle on", {0, 0, -8}, 3, 180, false, {0.2f, 0.3f, 0}, {1, 1, 0}},
        {"40° right at 20 m/s: brakes", {6.428f, 0, 7.660f}, 20, 40, false, {0, 1, 0}, {1, 1, -1}},
        {"40° right at 15 m/s: no brake", {6.428f, 0, 7.660f}, 15, 40, false, {0, 1, 0}, {1, 1, 0}},
        {"20° left at 20 m/s: no brake, steer left", {-3.420f, 0, 9.397f}, 20, 20, false, {0, 1, -1},
         {-0.7f, 1, 0}},
        {"obstacle at 16 m/s: brakes", {0.1f, 0, 20}, 16, 0.3f, true, {0, 1, 0}, {0.109f, 1, -1}},
        {"dead ahead counts as left", {0, 0, 20}, 10, 0, false, {0, 1, 0}, {-0.1f, 1, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AiCarForces::FrameState s;
        s.targetPosition = row.target;
        s.forwardSpeed = row.forwardSpeed;
        // Passed in beside the target, not derived from it, so a new row must keep the two in
        // agreement: 40° right at 10 m is (10 sin 40°, 0, 10 cos 40°) = (6.428, 0, 7.660).
        s.desiredTurning = row.desiredTurning;
        s.obstacleInPath = row.obstacle;
        s.turnCurve = &turn;
        const AiCarForces::Commands c = AiCarForces::commands(s, row.before);
        EXPECT_NEAR(c.TurnAI, row.after.TurnAI, 1e-3f);
        EXPECT_FLOAT_EQ(c.SpeedAI, row.after.SpeedAI);
        EXPECT_FLOAT_EQ(c.brakeAI, row.after.brakeAI);
    }
}

TEST(AiCarForcesTest, GroundCentreOfMassAndSteeringYaw) {
    const Vec3 four[] = {{-1, -0.2f, 1.5f}, {1, -0.2f, 1.5f}, {-1, -0.2f, -1.2f}, {1, -0.2f, -1.2f}};
    // The sum of the wheel positions times 0.25, with the height set to 0: z is (1.5 + 1.5 - 1.2 -
    // 1.2) × 0.25 = 0.15, and the wheels' -0.2 in y does not appear.
    expectVec(AiCarForces::groundCentreOfMass(four), {0, 0, 0.15f}, 1e-6f);
    // The factor stays 0.25 with three wheels.
    const Vec3 three[] = {{1, 0, 2}, {1, 0, 2}, {1, 0, 2}};
    // Three equal wheels thus give 3 × 0.25 = 0.75 of their position and not the mean.
    expectVec(AiCarForces::groundCentreOfMass(three), {0.75f, 0, 1.5f}, 1e-6f);

    EXPECT_FLOAT_EQ(AiCarForces::steeringYawDegrees(45, 30, 0.5f, false, 1), 15.0f);  // min(45, 30) × 0.5
    EXPECT_FLOAT_EQ(AiCarForces::steeringYawDegrees(10, 30, -0.5f, false, 1), -5.0f);
    // With an obstacle the 0.5 is left out: the clamped angle is turned against the multiplier's
    // sign, min(45, 30) × -1 = -30. This is the same side as the torque in the obstacle test
    // above.
    EXPECT_FLOAT_EQ(AiCarForces::steeringYawDegrees(45, 30, 0.5f, true, 1), -30.0f);  // the sensors' side
    EXPECT_FLOAT_EQ(AiCarForces::steeringYawDegrees(12, 30, 0.5f, true, -1), 12.0f);
}

}  // namespace
}  // namespace Torvane
