/*
 * Pins down how queued key, mouse, gamepad and touch events become the state that game code sees
 * in a frame. Tests queue events, run the engine for one or more frames and compare what the Input
 * reports. A recurring rule is that a press and release queued together are spread over successive
 * frames, so a quick tap is not lost. Other tests cover axis smoothing, text focus and finding the
 * Input installed for an engine. InputProbe lets a test act from inside a running frame.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "tests/FrameStep.h"

namespace ds::test {

/// Runs a test's action in onFrame, so it can queue input in the middle of a frame.
class InputProbe : public Component {
    DS_COMPONENT(InputProbe)
public:
    std::function<void()> atFrame;

protected:
    void onFrame() override {
        if (atFrame) atFrame();
    }
};

DS_DEFINE_COMPONENT(InputProbe, Component)

namespace {

struct InputFixture : testing::Test {
    Engine engine;
    Input input;

    InputFixture() { engine.addSystem(input); }
    void frame() { engine.runFrame(kFrame); }
    void frames(int count) {
        for (int i = 0; i < count; ++i) frame();
    }
};

// "D" went down this frame, "H" held, "U" went up; "." for each that is false.
template <class Down, class Held, class Up>
std::string stateOf(Down down, Held held, Up up) {
    // Spells out the state seen in one frame: a press gives "DH." because the button also counts
    // as held, a release gives "..U".
    return std::string(down() ? "D" : ".") + (held() ? "H" : ".") + (up() ? "U" : ".");
}

// Each row lists the events queued before each frame ('+' press, '-' release) and the state that
// frame must show. Every device with buttons follows the same rules.
TEST_F(InputFixture, ButtonTransitionsAcrossFrames) {
    struct Device {
        const char* name;
        std::function<void(Input&, bool)> queue;
        std::function<std::string(const Input&)> read;
    };
    const Device devices[] = {
        {"key", [](Input& in, bool down) { in.queueKey(Key::Space, down); },
         [](const Input& in) {
             return stateOf([&] { return in.getKeyDown(Key::Space); }, [&] { return in.getKey(Key::Space); },
                            [&] { return in.getKeyUp(Key::Space); });
         }},
        {"mouse button", [](Input& in, bool down) { in.queueMouseButton(MouseButton::Right, down); },
         [](const Input& in) {
             return stateOf([&] { return in.getMouseButtonDown(1); }, [&] { return in.getMouseButton(1); },
                            [&] { return in.getMouseButtonUp(1); });
         }},
        {"gamepad button", [](Input& in, bool down) { in.queueGamepadButton(GamepadButton::A, down); },
         [](const Input& in) {
             return stateOf([&] { return in.getGamepadButtonDown(GamepadButton::A); },
                            [&] { return in.getGamepadButton(GamepadButton::A); },
                            [&] { return in.getGamepadButtonUp(GamepadButton::A); });
         }},
    };
    // The two lists run in parallel, one entry per frame, so expected needs at least as many
    // entries as events. An empty event string still runs a frame.
    struct Row {
        const char* name;
        std::vector<std::string> events;
        std::vector<std::string> expected;
    };
    // One frame applies one change. With "+-+" the first frame takes the press, the second the
    // release and the third the new press, giving "DH.", "..U", "DH.".
    const Row rows[] = {
        {"press, hold, release", {"+", "", "-", ""}, {"DH.", ".H.", "..U", "..."}},
        {"pressed and released between two frames: down, then up", {"+-", ""}, {"DH.", "..U"}},
        {"released and pressed again between frames", {"+", "-+", "", ""}, {"DH.", "..U", "DH.", ".H."}},
        {"three changes between frames take three frames", {"+-+", "", ""}, {"DH.", "..U", "DH."}},
        {"a repeated press while held is no new press", {"+", "+", "-"}, {"DH.", ".H.", "..U"}},
        {"releasing what was never pressed does nothing", {"-"}, {"..."}},
    };
    for (const Device& device : devices) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(device.name) + ": " + row.name);
            Engine localEngine;
            Input local;
            localEngine.addSystem(local);
            for (std::size_t f = 0; f < row.events.size(); ++f) {
                for (char c : row.events[f]) device.queue(local, c == '+');
                localEngine.runFrame(kFrame);
                EXPECT_EQ(device.read(local), row.expected[f]) << "frame " << f;
            }
        }
    }
}

TEST_F(InputFixture, EventsQueuedDuringAFrameApplyAtTheNextOne) {
    std::vector<bool> downInFrame;
    auto& probe = engine.createObject("probe").addComponent<InputProbe>();
    // The probe reads before it queues: the first frame records false and queues Return, the
    // second sees the press, the third sees the key only held.
    probe.atFrame = [&] {
        downInFrame.push_back(input.getKeyDown(Key::Return));
        if (downInFrame.size() == 1) input.queueKey(Key::Return, true);
    };
    frames(3);
    EXPECT_EQ(downInFrame, (std::vector<bool>{false, true, false}));
}

TEST_F(InputFixture, TextFocusHidesKeysFromGameCodeButNotFromTheUi) {
    input.queueKey(Key::D, true);
    frames(30);
    ASSERT_TRUE(input.getKey(Key::D));
    ASSERT_FLOAT_EQ(input.getAxis("Horizontal"), 1.0f);

    // Focus applies at once, with no frame between, and zeroes the smoothed axis as well as the
    // raw one.
    input.setTextFocus(true);
    EXPECT_FALSE(input.getKey(Key::D));
    EXPECT_FALSE(input.anyKey());
    EXPECT_EQ(input.getAxis("Horizontal"), 0.0f);
    EXPECT_EQ(input.getAxisRaw("Horizontal"), 0.0f);
    EXPECT_TRUE(input.getKeyUnfiltered(Key::D));

    input.queueKey(Key::E, true);
    frame();
    EXPECT_FALSE(input.getKeyDown(Key::E));
    EXPECT_TRUE(input.getKeyDownUnfiltered(Key::E));

    // The Return that ends an edit drops focus mid-frame; the game must not see it either.
    input.queueKey(Key::Return, true);
    frame();
    ASSERT_TRUE(input.getKeyDownUnfiltered(Key::Return));
    // Focus is gone, yet the press from this frame stays hidden; otherwise the key that closed a
    // text field would also trigger a game action.
    input.setTextFocus(false);
    EXPECT_FALSE(input.getKeyDown(Key::Return));

    frame();
    // D and Return were never released, so the next frame shows both as held.
    EXPECT_TRUE(input.getKey(Key::D));
    EXPECT_TRUE(input.getKey(Key::Return));
}

TEST_F(InputFixture, TouchPhasesAcrossFramesAndNoMouseState) {
    struct Step {
        std::vector<std::pair<TouchPhase, Vec2>> events;  // finger 7
        std::size_t count;
        // Not compared in steps with a count of 0, where the position and delta are fillers too.
        TouchPhase phase;
        Vec2 position;
        Vec2 delta;
    };
    // Moves within a frame merge: going from (100, 200) over (104, 200) to (110, 190) yields one
    // Moved with the last position and a delta of (10, -10). Began and Ended do not merge; the
    // Ended waits for the next frame.
    const Step steps[] = {
        {{{TouchPhase::Began, {100, 200}}}, 1, TouchPhase::Began, {100, 200}, {0, 0}},
        {{{TouchPhase::Moved, {104, 200}}, {TouchPhase::Moved, {110, 190}}}, 1, TouchPhase::Moved, {110, 190}, {10, -10}},
        {{}, 1, TouchPhase::Stationary, {110, 190}, {0, 0}},
        {{{TouchPhase::Ended, {110, 190}}}, 1, TouchPhase::Ended, {110, 190}, {0, 0}},
        {{}, 0, TouchPhase::Ended, {}, {}},
        // A tap between two frames: it began at once, ended on the next frame, is gone after.
        {{{TouchPhase::Began, {5, 5}}, {TouchPhase::Ended, {5, 5}}}, 1, TouchPhase::Began, {5, 5}, {0, 0}},
        {{}, 1, TouchPhase::Ended, {5, 5}, {0, 0}},
        {{}, 0, TouchPhase::Ended, {}, {}},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        for (const auto& [phase, position] : steps[i].events) input.queueTouch(7, phase, position);
        frame();
        // Stops the test on a wrong count, so getTouch(0) is not called when no touch exists.
        ASSERT_EQ(input.touchCount(), steps[i].count);
        if (steps[i].count == 1) {
            const Touch& touch = input.getTouch(0);
            EXPECT_EQ(touch.fingerId, 7);
            EXPECT_EQ(touch.phase, steps[i].phase);
            EXPECT_EQ(touch.position, steps[i].position);
            EXPECT_EQ(touch.deltaPosition, steps[i].delta);
        }
        // A finger is not a mouse: no button state, and the mouse does not follow it.
        EXPECT_FALSE(input.getMouseButtonDown(0) || input.getMouseButton(0) || input.getMouseButtonUp(0));
        EXPECT_EQ(input.mousePosition(), Vec2(0.0f));
    }
}

TEST_F(InputFixture, KeyAxesSmoothTowardTheTargetAndSnapOnReversal) {
    // At 60 frames per second and 3 units per second, each frame moves the axis by 0.05.
    input.queueKey(Key::Right, true);
    frame();
    EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), 0.05f);
    EXPECT_EQ(input.getAxisRaw("Horizontal"), 1.0f);
    // That makes 19 frames, or 0.95. The two after it go one past the 20 needed, so rounding in
    // the sum cannot leave the axis just short of 1.
    frames(18);
    EXPECT_LT(input.getAxis("Horizontal"), 1.0f);
    frames(2);
    EXPECT_EQ(input.getAxis("Horizontal"), 1.0f);

    // Reversing jumps to neutral and moves on from there, not back through 0.95.
    input.queueKey(Key::Right, false);
    input.queueKey(Key::A, true);
    frame();
    EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), -0.05f);
    EXPECT_EQ(input.getAxisRaw("Horizontal"), -1.0f);

    // Released, it falls back to exactly 0.
    frames(9);
    input.queueKey(Key::A, false);
    frame();
    EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), -0.45f);
    // Nine steps cover the remaining 0.45, and the axis must stop on 0 rather than swing past it.
    frames(9);
    EXPECT_EQ(input.getAxis("Horizontal"), 0.0f);

    // Opposite keys together cancel.
    input.queueKey(Key::W, true);
    input.queueKey(Key::S, true);
    frame();
    EXPECT_EQ(input.getAxisRaw("Vertical"), 0.0f);
}

// An axis reading takes whichever of stick and keys is further from 0. With the stick at -0.6 and
// W held, the smoothed reading compares -0.6 with 0.05 and stays -0.6, while the raw one compares
// it with 1 and gives 1.
TEST(InputTest, StickDrivesTheAxesOutsideItsDeadZone) {
    const struct {
        const char* name;
        float stick;
        bool keyHeld;
        float axis;
        float raw;
    } rows[] = {
        {"inside the dead zone", 0.1f, false, 0.0f, 0.0f},
        {"a stick is not smoothed", -0.6f, false, -0.6f, -0.6f},
        {"the value further out wins", -0.6f, true, -0.6f, 1.0f},  // key: smoothed 0.05, raw 1
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Engine engine;
        Input input;
        engine.addSystem(input);
        input.queueGamepadAxis(GamepadAxis::LeftY, row.stick);
        if (row.keyHeld) input.queueKey(Key::W, true);
        engine.runFrame(kFrame);
        EXPECT_FLOAT_EQ(input.getAxis("Vertical"), row.axis);
        EXPECT_FLOAT_EQ(input.getAxisRaw("Vertical"), row.raw);
    }
}

TEST_F(InputFixture, MouseMovementWheelAndTheirAxes) {
    input.queueMousePosition({100, 50});
    frame();
    EXPECT_EQ(input.mouseDelta(), Vec2(0.0f)) << "the first position is no movement";
    // Relative moves add up within a frame: (100, 50) plus twice (3, -2) is (106, 46), a delta of
    // (6, -4).
    input.queueMouseMove({3, -2});
    input.queueMouseMove({3, -2});
    input.queueWheel(2.0f);
    frame();
    EXPECT_EQ(input.mousePosition(), Vec2(106, 46));
    EXPECT_EQ(input.mouseDelta(), Vec2(6, -4));
    // The mouse axes are a tenth of the movement and the wheel axis a tenth of the scroll: 6 gives
    // 0.6, 2 gives 0.2.
    EXPECT_FLOAT_EQ(input.getAxis("Mouse X"), 0.6f);
    EXPECT_FLOAT_EQ(input.getAxis("Mouse Y"), -0.4f);
    EXPECT_EQ(input.mouseScrollDelta(), Vec2(0, 2));
    EXPECT_FLOAT_EQ(input.getAxis("Mouse ScrollWheel"), 0.2f);

    frame();
    EXPECT_EQ(input.mouseDelta(), Vec2(0.0f));
    EXPECT_EQ(input.getAxis("Mouse ScrollWheel"), 0.0f);
    // An unknown axis name reads as 0, and button numbers such as 3 or -1 read as not pressed,
    // rather than failing.
    EXPECT_EQ(input.getAxis("No Such Axis"), 0.0f);
    EXPECT_FALSE(input.getMouseButton(3) || input.getMouseButton(-1));

    // A press then a move between frames: the press frame still shows where it was pressed.
    input.queueMouseButton(MouseButton::Left, true);
    input.queueMousePosition({300, 300});
    frame();
    EXPECT_TRUE(input.getMouseButtonDown(0));
    EXPECT_EQ(input.mousePosition(), Vec2(106, 46));
    frame();
    EXPECT_EQ(input.mousePosition(), Vec2(300, 300));
    EXPECT_TRUE(input.getMouseButton(0));
}

TEST_F(InputFixture, GameCodeReadsTheInputInstalledForItsEngine) {
    installInput(engine, &input);
    // The ds:: is needed because the fixture's input member hides the function of the same name.
    EXPECT_EQ(&ds::input(engine), &input);
    Engine other;
    Input otherInput;
    installInput(other, &otherInput);
    EXPECT_EQ(&ds::input(other), &otherInput);
    EXPECT_EQ(&ds::input(engine), &input);
    // Passing null uninstalls. After that installedInput returns null, while input dies with a
    // message naming installInput; EXPECT_DEATH runs that call in a child process, so the test
    // itself carries on.
    installInput(other, nullptr);
    EXPECT_EQ(installedInput(other), nullptr);
    EXPECT_DEATH(ds::input(other), "installInput");
}

}  // namespace
}  // namespace ds::test
