/*
 * Checks the car's driving model, first its steering, engine speed and gearbox formulas as plain
 * functions, then whole cars stepped through the physics world. Input set on a car stays in force
 * until it is replaced, so the driving tests set it once, step for some seconds and compare speed,
 * gear and position. Cars start out heading along +z, with +x to their right, which is why
 * distance driven is read from z and turning from x and yaw.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/vehicle/BodyPause.h"
#include "tests/platform/vehicle/VehicleFixture.h"

namespace ds::test {
namespace {

TEST(CarControllerFormulaTest, SteeringRangeNarrowsWithSpeed) {
    const struct {
        float kmh, degrees;
    } rows[] = {{0, 32}, {80, 19.5f}, {-80, 19.5f}, {160, 7}, {250, 7}};  // 32 → 7 over 0..160 km/h
    // The limit falls in a straight line, so 80 km/h, half of 160, gives 32 - 25 / 2 = 19.5.
    // Reversing counts by its size alone, and above 160 the limit stays at 7.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kmh);
        EXPECT_NEAR(CarController::steerLimitDegrees(row.kmh, 32.0f, 7.0f, 160.0f), row.degrees, 1e-4f);
    }
}

TEST(CarControllerFormulaTest, EngineSpeedAndGearbox) {
    // 10 m/s on 0.35 m wheels is 272.8 wheel rpm; × 3.3 × 3.7 = 3331 rpm.
    EXPECT_NEAR(CarController::rpmFor(10.0f, 3.3f, 3.7f, 0.35f, 900.0f), 3331.0f, 1.0f);
    EXPECT_NEAR(CarController::rpmFor(-10.0f, 3.3f, 3.7f, 0.35f, 900.0f), 3331.0f, 1.0f);
    EXPECT_FLOAT_EQ(CarController::rpmFor(0.5f, 3.3f, 3.7f, 0.35f, 900.0f), 900.0f);  // never below idle
    // Above 6000 rpm the gearbox goes up one gear and below 2800 down one, but not beyond fifth or
    // under first. 4000 lies between the two and changes nothing, and reverse (-1) stays put even
    // at 6500, since only the driver's input takes the car out of it.
    const struct {
        std::int32_t gear;
        float rpm;
        std::int32_t after;
    } rows[] = {{1, 6100, 2}, {5, 6500, 5}, {3, 2700, 2}, {1, 1000, 1}, {2, 4000, 2}, {-1, 6500, -1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.gear);
        EXPECT_EQ(CarController::shiftedGear(row.gear, row.rpm, 6000.0f, 2800.0f, 5), row.after);
    }
}

using CarControllerTest = VehicleFixture;

TEST_F(CarControllerTest, RestsOnFourWheelsAndThrottleDrivesItForwardThroughTheGears) {
    CarController& c = car();
    // No step has been run here, so the fixture has to hand over a car that already stands on its
    // wheels.
    EXPECT_EQ(c.groundedWheelCount(), 4u);
    EXPECT_NEAR(c.forwardSpeed(), 0.0f, 0.05f);
    const float z0 = c.transform().position().z;
    c.setInput({1.0f, 0.0f, 0.0f, 0.0f});
    stepFor(6.0f);
    EXPECT_GT(c.forwardSpeed(), 15.0f);
    EXPECT_GT(c.gear(), 1);
    EXPECT_GT(c.engineRpm(), c.idleRpm);
    EXPECT_GT(c.transform().position().z - z0, 40.0f);
    EXPECT_NEAR(c.transform().position().x, 0.0f, 0.5f) << "straight on";
}

TEST_F(CarControllerTest, HoldsItsMaximumForwardSpeed) {
    CarController& c = car();
    c.setMaxForwardSpeed(36.0f);  // 10 m/s
    c.setInput({1.0f, 0.0f, 0.0f, 0.0f});
    stepFor(12.0f);
    EXPECT_NEAR(c.speedKmh(), 36.0f, 2.0f);
    // A negative limit is stored as 0.
    c.setMaxForwardSpeed(-5.0f);
    EXPECT_FLOAT_EQ(c.maxForwardSpeedKmh, 0.0f);
}

TEST_F(CarControllerTest, BrakesToAStopThenReversesWhileTheBrakeIsHeld) {
    CarController& c = car();
    c.setInput({1.0f, 0.0f, 0.0f, 0.0f});
    stepFor(4.0f);
    // Without real speed at this point the braking checks below would prove little, so the test
    // ends here if the car is too slow.
    ASSERT_GT(c.forwardSpeed(), 10.0f);
    c.setInput({0.0f, 1.0f, 0.0f, 0.0f});
    float slowest = c.forwardSpeed();
    int stepsToStop = 0;
    // The loop ends just above a standstill, before reverse can set in; 500 steps bound it. The 5
    // s for 250 steps below means 0.02 s a step.
    while (c.forwardSpeed() > 0.5f && stepsToStop < 500) {
        step();
        ++stepsToStop;
    }
    EXPECT_LT(stepsToStop, 250) << "a full brake stops a car from 10+ m/s within 5 s";
    slowest = c.forwardSpeed();
    // Speed has to pass through zero gently: a jump from above 0.5 to below -0.5 m/s in one step
    // fails.
    EXPECT_GT(slowest, -0.5f);
    // The brake input is still held from above, and that alone has to select reverse and drive the
    // car backwards.
    stepFor(3.0f);
    EXPECT_EQ(c.gear(), -1);
    EXPECT_LT(c.forwardSpeed(), -1.0f);
    // The throttle takes it out of reverse again.
    c.setInput({1.0f, 0.0f, 0.0f, 0.0f});
    stepFor(3.0f);
    EXPECT_EQ(c.gear() >= 1, true);
    EXPECT_GT(c.forwardSpeed(), 1.0f);
}

// Two cars from the same speed on roads of full and of half grip: the slippery road stops the car
// later (its brakes ask more than the tyres can hold) and slides wider through a turn.
TEST_F(CarControllerTest, ARoadOfLessGripBrakesLongerAndSlidesWider) {
    struct Run {
        float stopping = 0.0f;  // m from the brake to a standstill
        float reach = 0.0f;     // m a full-lock turn carries on along the first heading
    };
    // Drives one car through both manoeuvres: up to 20 m/s (72 km/h), full brake, up to speed
    // again, then full lock with neither throttle nor brake.
    const auto run = [this](float roadGrip, float x) {
        CarController& c = car({x, 0.8f, 0.0f});
        c.roadGrip = roadGrip;
        c.setMaxForwardSpeed(72.0f);
        c.setInput({1.0f, 0.0f, 0.0f, 0.0f});
        stepFor(8.0f);
        EXPECT_NEAR(c.forwardSpeed(), 20.0f, 1.0f);
        Run r;
        const float z0 = c.transform().position().z;
        c.setInput({0.0f, 1.0f, 0.0f, 0.0f});
        // Stopping at 0.2 m/s matters: braking on would put the car in reverse and shorten the
        // measured distance.
        for (int i = 0; i < 500 && c.forwardSpeed() > 0.2f; ++i) step();
        r.stopping = c.transform().position().z - z0;
        c.setInput({1.0f, 0.0f, 0.0f, 0.0f});
        stepFor(8.0f);
        c.setInput({0.0f, 0.0f, 1.0f, 0.0f});
        const float zTurn = c.transform().position().z;
        for (int i = 0; i < 150; ++i) {
            step();
            // The largest value is kept because a car that turns far enough comes back along z.
            r.reach = std::max(r.reach, c.transform().position().z - zTurn);
        }
        // Both runs share one world, so the first car is switched off and the second starts 40 m
        // to the side.
        c.object().setActive(false);
        return r;
    };
    const Run full = run(1.0f, 0.0f);
    const Run half = run(0.5f, 40.0f);
    // Half the grip doubles the distance only where the tyres set the limit on both roads, so the
    // check asks for 30 percent more rather than twice as much.
    EXPECT_GT(half.stopping, full.stopping * 1.3f) << full.stopping << " m on full grip";
    EXPECT_GT(half.reach, full.reach * 1.3f) << full.reach << " m on full grip";
}

TEST_F(CarControllerTest, SteerRightTurnsRightAndInputsAreClamped) {
    CarController& c = car();
    c.setInput({0.6f, 0.0f, 3.0f, 0.0f});
    // The clamp happens in setInput itself, as no step has run yet: 3 is read back as 1.
    EXPECT_FLOAT_EQ(c.input().steer, 1.0f);
    stepFor(3.0f);
    EXPECT_GT(yawDegrees(c), 20.0f);
    EXPECT_GT(c.transform().position().x, 1.0f);
    EXPECT_GT(c.steerAngleDegrees(), 0.0f);

    // Clears the held input so the first car no longer drives under power while the second one
    // turns left.
    c.setInput({});
    CarController& other = car({-30.0f, 0.8f, 0.0f});
    other.setInput({0.6f, 0.0f, -1.0f, 0.0f});
    stepFor(3.0f);
    EXPECT_LT(yawDegrees(other), -20.0f);
}

TEST_F(CarControllerTest, BodyPauseFreezesAndReleasesTheCar) {
    CarController& c = car();
    auto& pause = c.object().addComponent<BodyPause>();
    c.setInput({1.0f, 0.0f, 0.0f, 0.0f});
    stepFor(2.0f);
    pause.setPaused(true);
    auto* body = c.object().getComponent<RigidBody>();
    EXPECT_TRUE(pause.isPaused());
    EXPECT_TRUE(body->isKinematic);
    const Vec3 held = c.transform().position();
    stepFor(1.0f);
    EXPECT_LT(glm::length(c.transform().position() - held), 1e-3f);
    pause.setPaused(false);
    EXPECT_FALSE(body->isKinematic);
    // The throttle was never released, so the car has to move off without new input.
    stepFor(1.0f);
    EXPECT_GT(c.transform().position().z, held.z + 1.0f) << "drives on once released";
}

}  // namespace
}  // namespace ds::test
