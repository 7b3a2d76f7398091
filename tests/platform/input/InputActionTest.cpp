/*
 * Checks how keys, gamepad controls and on-screen controls feed named actions and the steering and
 * throttle axes. The fixture registers one Input with an Engine; tests queue device events, run a
 * frame to apply them and then read the result. Screen holds, screen steering, text focus and the
 * stick dead zone are set directly on the Input instead of being queued, and some checks read them
 * back without another frame. The last test needs no engine.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "tests/FrameStep.h"

namespace ds::test {
namespace {

struct InputActionTest : testing::Test {
    Engine engine;
    Input input;

    InputActionTest() { engine.addSystem(input); }
    void frame() { engine.runFrame(kFrame); }
};

TEST_F(InputActionTest, EveryDeviceAsksForTheSameActions) {
    enum class Source { Key, Pad, Trigger, Screen };
    // Source picks which of key, pad and trigger the switch reads; columns left as {} are ignored,
    // and a Screen row needs only its action.
    const struct {
        const char* name;
        InputAction action;
        Source source;
        Key key;
        GamepadButton pad;
        GamepadAxis trigger;
    } rows[] = {
        {"W throttles", InputAction::Throttle, Source::Key, Key::W, {}, {}},
        {"Up throttles", InputAction::Throttle, Source::Key, Key::Up, {}, {}},
        {"right trigger throttles", InputAction::Throttle, Source::Trigger, {}, {}, GamepadAxis::RightTrigger},
        {"left trigger brakes", InputAction::Brake, Source::Trigger, {}, {}, GamepadAxis::LeftTrigger},
        {"S brakes", InputAction::Brake, Source::Key, Key::S, {}, {}},
        {"Space is the handbrake", InputAction::Handbrake, Source::Key, Key::Space, {}, {}},
        {"pad A is the handbrake", InputAction::Handbrake, Source::Pad, {}, GamepadButton::A, {}},
        {"pad X boosts", InputAction::Boost, Source::Pad, {}, GamepadButton::X, {}},
        {"pad Y respawns", InputAction::Respawn, Source::Pad, {}, GamepadButton::Y, {}},
        {"Start pauses", InputAction::Pause, Source::Pad, {}, GamepadButton::Start, {}},
        {"Escape is back", InputAction::Back, Source::Key, Key::Escape, {}, {}},
        {"pad B is back", InputAction::Back, Source::Pad, {}, GamepadButton::B, {}},
        {"an on-screen brake", InputAction::Brake, Source::Screen, {}, {}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new Input per row keeps a control held by one row from answering for the next. It must
        // leave the engine before it goes out of scope at the end of the row.
        Input fresh;
        engine.addSystem(fresh);
        switch (row.source) {
            case Source::Key: fresh.queueKey(row.key, true); break;
            case Source::Pad: fresh.queueGamepadButton(row.pad, true); break;
            case Source::Trigger: fresh.queueGamepadAxis(row.trigger, 0.75f); break;
            case Source::Screen: fresh.addScreenHold(row.action); break;
        }
        frame();
        EXPECT_FLOAT_EQ(fresh.getActionValue(row.action), row.source == Source::Trigger ? 0.75f : 1.0f);
        // Only keys and pad buttons report a press edge; a trigger at 0.75 or a screen hold has a
        // value but no down.
        EXPECT_EQ(fresh.getActionDown(row.action), row.source == Source::Key || row.source == Source::Pad);
        engine.removeSystem(fresh);
    }
}

TEST_F(InputActionTest, RebindingReplacesTheKeysAndTextFocusHidesThem) {
    input.setBinding(InputAction::Throttle, {Key::I, Key::I});
    EXPECT_EQ(input.binding(InputAction::Throttle), std::vector<Key>{Key::I}) << "duplicates dropped";
    input.queueKey(Key::W, true);
    input.queueKey(Key::I, true);
    frame();
    EXPECT_TRUE(input.getAction(InputAction::Throttle));
    // W is still down here, so the action can only turn false if the new binding replaced W
    // instead of adding to it.
    input.queueKey(Key::I, false);
    frame();
    EXPECT_FALSE(input.getAction(InputAction::Throttle)) << "W is no longer bound";
    EXPECT_EQ(input.getAxisRaw("Vertical"), 0.0f) << "the axis follows the binding too";

    input.addScreenHold(InputAction::Throttle);
    input.queueKey(Key::I, true);
    input.setTextFocus(true);
    frame();
    EXPECT_FALSE(input.getActionDown(InputAction::Throttle));
    EXPECT_TRUE(input.getAction(InputAction::Throttle)) << "an on-screen button is no typed key";
    input.removeScreenHold(InputAction::Throttle);
    EXPECT_FALSE(input.getAction(InputAction::Throttle));
}

TEST_F(InputActionTest, ScreenControlsJoinTheSteeringAxis) {
    // Holds are counted: two adds still give -1, not -2, and it takes two removals to let go.
    input.addScreenHold(InputAction::SteerLeft);
    input.addScreenHold(InputAction::SteerLeft);  // two fingers on left
    frame();
    EXPECT_EQ(input.getAxisRaw("Horizontal"), -1.0f);
    EXPECT_GT(input.getAxis("Horizontal"), -1.0f) << "on-screen buttons are smoothed like keys";
    input.removeScreenHold(InputAction::SteerLeft);
    frame();
    EXPECT_EQ(input.getAxisRaw("Horizontal"), -1.0f) << "still held by the other finger";
    input.removeScreenHold(InputAction::SteerLeft);
    input.setScreenSteer(0.6f);
    frame();
    EXPECT_FLOAT_EQ(input.getAxisRaw("Horizontal"), 0.6f);
    EXPECT_FLOAT_EQ(input.getActionValue(InputAction::SteerRight), 0.0f) << "the wheel is an axis, not a button";
    input.setScreenSteer(-3.0f);
    EXPECT_EQ(input.screenSteer(), -1.0f);
}

TEST_F(InputActionTest, UnpluggingReleasesThePadAndSaysSoForOneFrame) {
    input.queueGamepadConnected(true);
    input.queueGamepadButton(GamepadButton::A, true);
    input.queueGamepadAxis(GamepadAxis::RightTrigger, 1.0f);
    input.queueGamepadAxis(GamepadAxis::LeftX, -0.8f);
    frame();
    ASSERT_TRUE(input.gamepadConnected());
    EXPECT_FLOAT_EQ(input.getAxisRaw("Horizontal"), -0.8f);

    // No release is queued for A, the trigger or the stick; the disconnect alone must produce the
    // button-up and zero the axes.
    input.queueGamepadConnected(false);
    frame();
    EXPECT_FALSE(input.gamepadConnected());
    EXPECT_TRUE(input.gamepadRemovedThisFrame());
    EXPECT_TRUE(input.getGamepadButtonUp(GamepadButton::A));
    EXPECT_EQ(input.getActionValue(InputAction::Throttle), 0.0f);
    EXPECT_EQ(input.getAxisRaw("Horizontal"), 0.0f);
    frame();
    EXPECT_FALSE(input.gamepadRemovedThisFrame());
}

TEST_F(InputActionTest, DeadZoneIsSettableAndClamped) {
    input.queueGamepadAxis(GamepadAxis::LeftX, 0.3f);
    frame();
    EXPECT_FLOAT_EQ(input.getAxisRaw("Horizontal"), 0.3f);
    // The dead zone is applied when the axis is read, so the 0.3 already stored becomes 0 with no
    // new frame.
    input.setStickDeadZone(0.35f);
    EXPECT_EQ(input.getAxisRaw("Horizontal"), 0.0f);
    // The limits are 0 and 0.95: 2.0 comes back as 0.95 and -1.0 as 0.
    input.setStickDeadZone(2.0f);
    EXPECT_FLOAT_EQ(input.stickDeadZone(), 0.95f);
    input.setStickDeadZone(-1.0f);
    EXPECT_EQ(input.stickDeadZone(), 0.0f);
}

TEST(InputActionNameTest, NamesReadBackWhateverTheCase) {
    // The cast relies on the actions being numbered from 0 without gaps up to kInputActionCount.
    for (std::size_t i = 0; i < kInputActionCount; ++i) {
        const auto action = static_cast<InputAction>(i);
        EXPECT_EQ(actionFromName(actionName(action)), action);
    }
    EXPECT_EQ(actionFromName("steerleft"), InputAction::SteerLeft);
    EXPECT_EQ(actionFromName("Steer"), std::nullopt);
}

}  // namespace
}  // namespace ds::test
