/*
 * Feeds keys and pad triggers to a fixture-owned Input and checks what PlayerCarInput::read makes
 * of them, then checks that the component drives a car only until an Autopilot on the same object
 * is engaged. Queued events take effect through the engine, where the Input is registered as a
 * system, so a step comes between queueing and reading.
 */
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/vehicle/Autopilot.h"
#include "platform/vehicle/PlayerCarInput.h"
#include "tests/platform/vehicle/VehicleFixture.h"

namespace ds::test {
namespace {

struct PlayerCarInputTest : VehicleFixture {
    PlayerCarInputTest() {
        installInput(engine, &keys);
        engine.addSystem(keys);
    }
    // The engine sits in the base class and outlives keys, so the installed pointer is cleared
    // before keys is destroyed.
    ~PlayerCarInputTest() override { installInput(engine, nullptr); }

    void hold(std::initializer_list<Key> held) {
        for (Key k : held) keys.queueKey(k, true);
        step();
    }
    void release(std::initializer_list<Key> held) {
        for (Key k : held) keys.queueKey(k, false);
        step();
    }

    Input keys;
};

TEST_F(PlayerCarInputTest, KeysAndPadMakeTheFourInputs) {
    const struct {
        const char* name;
        std::initializer_list<Key> held;
        CarInput expected;
    } rows[] = {
        {"W throttles", {Key::W}, {1, 0, 0, 0}},
        {"Up throttles", {Key::Up}, {1, 0, 0, 0}},
        {"S brakes", {Key::S}, {0, 1, 0, 0}},
        {"Down brakes", {Key::Down}, {0, 1, 0, 0}},
        {"Space is the handbrake", {Key::Space}, {0, 0, 0, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        hold(row.held);
        const CarInput in = PlayerCarInput::read(keys);
        EXPECT_FLOAT_EQ(in.throttle, row.expected.throttle);
        EXPECT_FLOAT_EQ(in.brake, row.expected.brake);
        EXPECT_FLOAT_EQ(in.handbrake, row.expected.handbrake);
        // Keys stay down until released; a W left over from one row would still throttle while S
        // is checked.
        release(row.held);
    }
    // D steers right through the smoothed "Horizontal" axis; the pad's triggers are pedals.
    hold({Key::D});
    // Gives the smoothed axis time to climb to its full value of 1.
    stepFor(0.5f);
    EXPECT_FLOAT_EQ(PlayerCarInput::read(keys).steer, 1.0f);
    release({Key::D});
    keys.queueGamepadAxis(GamepadAxis::RightTrigger, 0.4f);
    keys.queueGamepadAxis(GamepadAxis::LeftTrigger, 0.7f);
    step();
    EXPECT_FLOAT_EQ(PlayerCarInput::read(keys).throttle, 0.4f);
    EXPECT_FLOAT_EQ(PlayerCarInput::read(keys).brake, 0.7f);
}

TEST_F(PlayerCarInputTest, DrivesTheCarUnlessTheAutopilotIsEngaged) {
    CarController& c = car();
    c.object().addComponent<PlayerCarInput>();
    auto& pilot = c.object().addComponent<Autopilot>();
    hold({Key::W});
    EXPECT_FLOAT_EQ(c.input().throttle, 1.0f);
    pilot.setEngaged(true);  // without a line it warns and leaves the car alone
    // W is still held, so zero throttle shows that the key no longer reaches the car.
    step();
    EXPECT_FLOAT_EQ(c.input().throttle, 0.0f) << "engaging hands the car to the autopilot";
}

}  // namespace
}  // namespace ds::test
