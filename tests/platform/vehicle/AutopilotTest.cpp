/*
 * Checks the self-driving component in two ways: its steering and speed formulas against tables of
 * worked values, and its behaviour on a simulated car. In the driving tests the pilot is added to
 * the car's own object and takes over the car's input while engaged. The tests then step the world
 * and read back the pilot's mode, the car's input and its position.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/vehicle/Autopilot.h"
#include "tests/platform/vehicle/VehicleFixture.h"

namespace ds::test {
namespace {

TEST(AutopilotFormulaTest, SteersAtTheAimPointWithinTheSteeringRange) {
    // The result is the signed level angle to the target divided by the range, held to -1..1. In
    // the second row 1.7633 / 10 is tan 10°, so 10 / 30 gives 1/3; in the third, -45 / 30 = -1.5
    // becomes -1.
    const struct {
        Vec3 forward, toTarget;
        float range, steer;
    } rows[] = {
        {{0, 0, 1}, {0, 0, 10}, 30, 0},
        {{0, 0, 1}, {1.7633f, 0, 10}, 30, 1.0f / 3.0f},  // 10° right
        {{0, 0, 1}, {-10, 0, 10}, 30, -1},               // 45° left, beyond the range
        {{0, 0.5f, 1}, {0, -3, 10}, 30, 0},              // pitch does not count
        {{0, 0, 1}, {0, 0, -10}, 0, 0},                  // no range, no steering
    };
    for (const auto& row : rows) {
        EXPECT_NEAR(Autopilot::steerTowards(row.forward, row.toTarget, row.range), row.steer, 1e-3f);
    }
}

TEST(AutopilotFormulaTest, ThrottleBelowTheTargetSpeedBrakeAbove) {
    const struct {
        float speed, target;
        float throttle, brake;
    } rows[] = {
        {0, 20, 1, 0},        // far below: full throttle
        {19, 20, 0.5f, 0},    // 1 m/s short × 0.5
        {20, 20, 0.25f, 0},   // at the target: enough throttle to hold it
        {24, 20, 0, 1},       // 4 m/s over × 0.25
        {21, 20, 0, 0.25f},
        {0, 0, 0, 0},         // told to stand: nothing
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.speed);
        // The 0.5 is the throttle gained per m/s short of the target.
        const CarInput in = Autopilot::speedInputs(row.speed, row.target, 0.5f);
        EXPECT_FLOAT_EQ(in.throttle, row.throttle);
        EXPECT_FLOAT_EQ(in.brake, row.brake);
    }
}

using AutopilotTest = VehicleFixture;

TEST_F(AutopilotTest, BacksOutOfABlockedRoadThenDrivesOn) {
    CarController& c = car();
    auto& pilot = c.object().addComponent<Autopilot>();
    pilot.setRacingLine(RacingLine::make({{{0, 0, -10}, 15}, {{0, 0, 200}, 15}}, false).value());
    SceneObject& wall = engine.createObject("Wall");
    // Half of the 1 m thickness puts the near face at z = 11.5, across the line the pilot has to
    // follow.
    wall.transform().setPosition({0.0f, 1.0f, 12.0f});
    wall.addComponent<BoxCollider>().size = {20.0f, 2.0f, 1.0f};
    pilot.setEngaged(true);

    bool reversed = false;
    float closest = 1e9f;
    for (int i = 0; i < 400 && !reversed; ++i) {
        step();
        reversed = pilot.mode() == Autopilot::Mode::Reversing;
        closest = std::min(closest, 12.0f - c.transform().position().z);
    }
    ASSERT_TRUE(reversed) << "stuck at the wall, it should back out";
    // The wall goes while the car is still backing out, so the road is open when the pilot turns
    // forward again.
    engine.destroy(wall);
    float backed = 0.0f;
    const float zAtWall = c.transform().position().z;
    while (pilot.mode() == Autopilot::Mode::Reversing) {
        // Backing out uses the brake, not the throttle: CarController goes into reverse when the
        // brake is held at a standstill.
        EXPECT_FLOAT_EQ(c.input().throttle, 0.0f);
        EXPECT_FLOAT_EQ(c.input().brake, 1.0f);
        step();
        backed = std::max(backed, zAtWall - c.transform().position().z);
    }
    EXPECT_GT(backed, 0.3f);
    stepFor(5.0f);
    // 30 lies well past the wall's old place at z = 12, so the car must have driven on through it.
    EXPECT_GT(c.transform().position().z, 30.0f) << "and drives on down the line";
    EXPECT_NEAR(c.transform().position().x, 0.0f, 2.0f);
}

TEST_F(AutopilotTest, EngagingHandsOverAndDisengagingLetsGo) {
    CarController& c = car();
    auto& pilot = c.object().addComponent<Autopilot>();
    c.setInput({1.0f, 0.0f, 0.5f, 0.0f});
    const auto mark = Log::mark();
    pilot.setEngaged(true);
    // Engaging without a line is reported but still clears the driver's throttle at once, before a
    // step has run.
    EXPECT_TRUE(Log::containsSince(mark, "without a racing line"));
    EXPECT_FLOAT_EQ(c.input().throttle, 0.0f);
    // The pilot is still engaged, so the line alone has to set it driving.
    pilot.setRacingLine(RacingLine::make({{{0, 0, 0}, 10}, {{0, 0, 100}, 10}}, false).value());
    stepFor(2.0f);
    EXPECT_GT(c.input().throttle, 0.0f);
    pilot.setEngaged(false);
    EXPECT_FLOAT_EQ(c.input().throttle, 0.0f);
    stepFor(0.5f);
    EXPECT_FLOAT_EQ(c.input().throttle, 0.0f) << "off means off";
}

}  // namespace
}  // namespace ds::test
