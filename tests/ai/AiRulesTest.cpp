/*
 * Checks the rules behind the AI car's steering, reversing, gear readout, wheel layout and
 * skidding as plain arithmetic, without an engine or a physics step. Most cases are table rows
 * holding inputs and expected results, and SCOPED_TRACE puts the failing row into the message. The
 * functions under test are static and take earlier state, such as a timer or the last gear, as an
 * argument, so no row depends on the one before it. The wheel layout is the exception: it is read
 * from a VehicleEditorAI built on its own.
 */
#include <gtest/gtest.h>

#include "ai/AiCarContrtoller.h"
#include "ai/GetReference.h"
#include "ai/ReverseWhenStuck.h"
#include "ai/Sensors.h"
#include "ai/SkidMarksAi.h"
#include "ai/VehicleEditorAI.h"

namespace Torvane {
namespace {

using ds::Vec3;

// The hit flag follows from the weight: exactly 1 means the ray hit something, so a row can't
// describe a weighted sensor without a hit. The normal matters for the centre entry; the side rows
// leave it zero.
Sensor sensor(float direction, float weight, Vec3 normal = Vec3(0.0f)) {
    Sensor s;
    s.direction = direction;
    s.weight = weight;
    s.hit.normal = normal;
    s.hit.isHit = weight == 1.0f;
    return s;
}

TEST(SensorsTest, ConcludesWhereToSteer) {
    const Vec3 right{1, 0, 0};
    struct Row {
        const char* name;
        std::vector<Sensor> sensors;  // left, centre (entry 1), right
        float previous;
        bool inPath;
        float sum, angle, multiplier;
    };
    // Wherever the multiplier should be decided afresh, `previous` holds the opposite sign, so a
    // value merely carried over would fail. The last row expects the carry-over itself: -1 and +1
    // cancel to a sum of 0, and the path still counts as blocked.
    const Row rows[] = {
        {"nothing hit", {sensor(-1, 0), sensor(0, 0), sensor(1, 0)}, -1, false, 0, 0, 1},
        {"right ray hit: steer left (+1)", {sensor(-1, 0), sensor(0, 0), sensor(1, 1)}, -1, true, 1, 0, 1},
        {"left ray hit", {sensor(-1, 1), sensor(0, 0), sensor(1, 0)}, 1, true, -1, 0, -1},
        {"centre hit, wall facing right", {sensor(-1, 0), sensor(0, 1, right), sensor(1, 0)}, 1, true, 0, 1, -1},
        {"centre hit, wall facing left", {sensor(-1, 0), sensor(0, 1, -right), sensor(1, 0)}, -1, true, 0, -1, 1},
        {"left and right balance, entry 1 empty: kept", {sensor(-1, 1), sensor(0, 0), sensor(1, 1)}, -1, true, 0, 0,
         -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Sensors::Reading previous;
        previous.turnmultiplyer = row.previous;
        const Sensors::Reading r = Sensors::conclude(row.sensors, right, previous);
        EXPECT_EQ(r.obstacleInPath, row.inPath);
        EXPECT_FLOAT_EQ(r.SensorTurnAmount, row.sum);
        EXPECT_FLOAT_EQ(r.ObstacleAngle, row.angle);
        EXPECT_FLOAT_EQ(r.turnmultiplyer, row.multiplier);
    }
    // Only the sign survives, and 0 stays 0 instead of falling to one side.
    EXPECT_FLOAT_EQ(Sensors::sideOf(-0.3f), -1.0f);
    EXPECT_FLOAT_EQ(Sensors::sideOf(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(Sensors::sideOf(0.8f), 1.0f);
}

TEST(ReverseWhenStuckTest, StuckTimer) {
    struct Row {
        const char* name;
        float timer, velocity, minVelocity;
        float timerAfter;
        bool starts;
    };
    // reverseStartTime 3 s, step 0.02 s.
    const Row rows[] = {
        {"slow: counts", 1.0f, 0.5f, 1.0f, 1.02f, false},
        {"at the limit: restarts from 0", 2.5f, 1.0f, 1.0f, 0.0f, false},
        {"passing 3 s: reversing starts, count reset", 2.99f, 0.2f, 1.0f, 0.0f, true},
        {"still short of 3 s", 2.9f, 0.2f, 1.0f, 2.92f, false},
        {"minVelocityToReverse 0: never stuck", 2.99f, 0.0f, 0.0f, 0.0f, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The new count comes back in the result, so starting from 2.99 one step makes 3.01, which
        // passes 3 and returns 0 with the start flag set.
        const auto count = ReverseWhenStuck::countStuck(row.timer, row.velocity, row.minVelocity, 3.0f, 0.02f);
        EXPECT_NEAR(count.timeToStartReverse, row.timerAfter, 1e-5f);
        EXPECT_EQ(count.startReverse, row.starts);
    }
    // accelerationForce 200 × 0.02 × 1000 × ReverseCurve(|-5| / 100 = 0.05) = 4000 × 0.5.
    const auto curve = ds::AnimationCurve::linear(0.0f, 0.55f, 0.1f, 0.45f);
    // The speed counts by its size, so driving backwards still gives a positive force. 0.05 lies
    // midway along the curve, between 0.55 and 0.45, hence the 0.5.
    EXPECT_NEAR(ReverseWhenStuck::reverseForce(200.0f, 0.02f, curve, -5.0f), 2000.0f, 1e-2f);
}

TEST(GetReferenceTest, GearReadout) {
    const GearShifts shifts[] = {{1, 0.1f}, {2, 0.2f}};  // 10 m/s and 20 m/s
    const struct {
        float speed;
        std::int32_t before, gear;
    } rows[] = {
        {5, 0, 1}, {15, 0, 2}, {25, 0, 3},
        {10, 1, 2},  // a threshold reached counts as passed
        {20, 1, 3},
        {0, 2, 2},   // at a standstill the gear keeps its value
        {0, 0, 0},
    };
    // The gear is one more than the thresholds passed, so two entries give three gears: 25 m/s
    // passes both and reads 3.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.speed);
        EXPECT_EQ(GetReference::gearFor(shifts, row.speed, row.before), row.gear);
    }
    // With no shift table there is nothing to count, so the gear stays at 4 even though the car is
    // moving.
    EXPECT_EQ(GetReference::gearFor({}, 12.0f, 4), 4);
}

TEST(VehicleEditorAITest, WheelLayoutNumbers) {
    VehicleEditorAI defaults;
    const VehicleEditorAI::Layout d = defaults.layout();
    EXPECT_FLOAT_EQ(d.maxRayLength, 0.94f);  // 0.34 + 0.1 + 0.5
    EXPECT_EQ(d.wheels, Vec3(0, -0.5f, 0));
    EXPECT_EQ(d.wheelPositions[0], Vec3(-1, 0, 1.5f));
    EXPECT_EQ(d.wheelPositions[1], Vec3(1, 0, 1.5f));
    EXPECT_EQ(d.wheelPositions[2], Vec3(-1, 0, -1.5f));
    EXPECT_EQ(d.wheelPositions[3], Vec3(1, 0, -1.5f));
    EXPECT_FLOAT_EQ(d.radius, 0.34f);
    EXPECT_FLOAT_EQ(d.positionSpring, 10000.0f);
    EXPECT_FLOAT_EQ(d.positionDamper, 100.0f);

    // Front and rear distances differ here, unlike the defaults, so mixing up the axles would
    // show. Entries 1 and 2 together cover both sides and both axles.
    VehicleEditorAI custom;
    custom.wheelRadious = 0.4f;
    custom.wheelYPosition = -0.3f;
    custom.DeltaRayLength = 0.2f;
    custom.GapBetweenWheels = 0.85f;
    custom.FrontWheelsZPosition = 1.4f;
    custom.RearWheelsZPosition = -1.2f;
    const VehicleEditorAI::Layout c = custom.layout();
    // The wheel height is subtracted, so a lower (more negative) position lengthens the ray.
    EXPECT_FLOAT_EQ(c.maxRayLength, 0.9f);  // 0.4 + 0.2 + 0.3
    EXPECT_EQ(c.wheelPositions[1], Vec3(0.85f, 0, 1.4f));
    EXPECT_EQ(c.wheelPositions[2], Vec3(-0.85f, 0, -1.2f));
}

TEST(SkidTest, MarksAndSoundStartAtTheSlideThreshold) {
    const struct {
        bool grounded;
        float vx;
        bool marks, sound;
    } rows[] = {
        {true, 20.5f, true, true},
        {true, -20.5f, true, true},
        {true, 20.0f, false, true},   // the sound leads the marks by 0.1 m/s
        {true, 19.9f, false, false},
        {false, 30.0f, false, false},  // airborne wheels never mark
    };
    // Sideways speed counts in either direction, and being airborne overrules it: at 30 m/s off
    // the ground there is neither mark nor sound.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.vx);
        EXPECT_EQ(SkidMarksAi::emits(row.grounded, row.vx, 20.0f), row.marks);
        EXPECT_EQ(AiCarContrtoller::skidAudible(row.grounded, row.vx, 20.0f), row.sound);
    }
}

}  // namespace
}  // namespace Torvane
