/*
 * Drives the interface with keys, gamepad, mouse and touch, and checks where navigation focus
 * lands and which controls respond. Queued input takes effect when a frame runs, so the helpers
 * queue a change and then run one. Focus begins empty; the first press only shows it, and later
 * presses move it, press the focused control or change its value. Layouts use 1280×720 canvas
 * coordinates with y pointing up, and the covering and dialog cases depend on exact overlaps and
 * on creation order, since later siblings are drawn on top.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "UiFixture.h"
#include "platform/ui/ButtonShortcut.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/OnScreenKeyboard.h"
#include "platform/ui/SteeringWheel.h"
#include "platform/ui/UiNavigation.h"

namespace ds::test {
namespace {

TEST(UiNavigationTest, FocusMovesToTheNearestControlInTheDirection) {
    // A 3×2 grid 200 apart plus one stray control up and far to the right.
    const std::vector<Vec2> grid = {{100, 500}, {300, 500}, {500, 500}, {100, 300}, {300, 300}, {500, 300}, {900, 700}};
    // Expected values are indices into the grid. Up from (500, 300) has index 2 straight above at
    // distance 200 and index 6 at an offset of (400, 400); the straight one wins. From (500, 500)
    // only index 6 lies higher, so it is taken even though it is 400 to the side.
    const struct {
        const char* name;
        Vec2 from;
        NavDirection direction;
        std::optional<std::size_t> expected;
    } rows[] = {
        {"right along the row", {100, 500}, NavDirection::Right, 1},
        {"left along the row", {500, 300}, NavDirection::Left, 4},
        {"down the column", {300, 500}, NavDirection::Down, 4},
        {"up keeps to the column, not the stray one", {500, 300}, NavDirection::Up, 2},
        {"up from the top row reaches the stray one", {500, 500}, NavDirection::Up, 6},
        {"nothing further left", {100, 300}, NavDirection::Left, std::nullopt},
        {"nothing below the bottom row", {300, 300}, NavDirection::Down, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(nearestInDirection(row.from, grid, row.direction), row.expected);
    }
    EXPECT_EQ(firstInReadingOrder(grid), 6u) << "the highest row first";
    const std::vector<Vec2> oneRow = {{500, 300}, {100, 300}, {300, 300}};
    EXPECT_EQ(firstInReadingOrder(oneRow), 1u) << "then the leftmost";
    // An empty list gives no index rather than 0, which would name a control that does not exist.
    EXPECT_EQ(firstInReadingOrder(std::vector<Vec2>{}), std::nullopt);
}

// Installs the fixture's Input for the engine and takes it out again before the base members are
// destroyed. The engine is declared first and so destroyed last; without this it could be left
// with a pointer to a dead Input.
struct NavigationFixture : UiFixture {
    NavigationFixture() { installInput(engine, &input); }
    ~NavigationFixture() override { installInput(engine, nullptr); }

    // One whole press takes two frames, down then up, so that a second call with the same key
    // counts as a new press.
    void key(Key k) {
        input.queueKey(k, true);
        frame();
        input.queueKey(k, false);
        frame();
    }
    void pad(GamepadButton b) {
        input.queueGamepadButton(b, true);
        frame();
        input.queueGamepadButton(b, false);
        frame();
    }
};

TEST_F(NavigationFixture, ArrowsAndDPadMoveFocusOverShownControlsAndEnterPresses) {
    SceneObject& c = canvas();
    Button& play = button("Play", c, {200, 500});
    Button& shop = button("Shop", c, {600, 500});
    Button& hidden = button("Hidden", c, {600, 200});
    Button& locked = button("Locked", c, {200, 200});
    // The cover spans x 850..1150 and y 400..600, which takes in all of this button's 900..1100 by
    // 450..550.
    Button& covered = button("Covered", c, {1000, 500});
    element("Cover", c, {1000, 500}, {300, 200});  // drawn over "Covered"
    hidden.object().setActive(false);
    locked.interactable = false;
    int shopClicks = 0;
    shop.onClick.addListener([&] { ++shopClicks; });

    EXPECT_EQ(ui.navigationFocus(), nullptr);
    // Play and Shop share the top row at y 500, so the leftmost of the two gets the first focus.
    key(Key::Down);
    EXPECT_EQ(ui.navigationFocus(), &play) << "the first press shows the focus on the top-left control";
    EXPECT_TRUE(play.hasNavigationFocus());
    key(Key::Down);
    EXPECT_EQ(ui.navigationFocus(), &play) << "nothing shown and interactable below";
    pad(GamepadButton::DPadRight);
    EXPECT_EQ(ui.navigationFocus(), &shop);
    EXPECT_FALSE(play.hasNavigationFocus());
    key(Key::Right);
    EXPECT_EQ(ui.navigationFocus(), &shop) << "a covered control is not a focus stop";
    key(Key::Return);
    pad(GamepadButton::A);
    EXPECT_EQ(shopClicks, 2);

    shop.object().setActive(false);
    frame();
    EXPECT_EQ(ui.navigationFocus(), nullptr) << "no focus ring on a hidden control";
    (void)covered;
}

TEST_F(NavigationFixture, AFocusedSliderMovesAStepAPressAlongItsAxisAndLetsTheOtherAxisMoveFocus) {
    SceneObject& c = canvas();
    Button& above = button("Above", c, {640, 600});
    auto& volume = element("Volume", c, {640, 400}, {400, 40}).addComponent<Slider>();
    Button& below = button("Below", c, {640, 200});
    auto& level = element("Level", c, {1100, 400}, {40, 300}).addComponent<Slider>();
    level.direction = SliderDirection::BottomToTop;
    level.wholeNumbers = true;
    level.maxValue = 5.0f;
    std::vector<float> changes;
    volume.onValueChanged.addListener([&](float v) { changes.push_back(v); });

    key(Key::Down);
    ASSERT_EQ(ui.navigationFocus(), &above);
    key(Key::Down);
    ASSERT_EQ(ui.navigationFocus(), &volume);
    // Level stands at the same height to the right, so Right would move focus there if the slider
    // did not use the press itself.
    key(Key::Right);
    pad(GamepadButton::DPadRight);
    key(Key::Left);
    EXPECT_EQ(changes, (std::vector<float>{0.1f, 0.2f, 0.1f})) << "a tenth of the range, as the player's change";
    EXPECT_EQ(ui.navigationFocus(), &volume);

    // The track runs from x 440 to 840, so x 732 sets 0.73. Key steps then land on multiples of a
    // tenth: right to 0.8, left to 0.7 and 0.6.
    click({640.0f - 200.0f + 0.73f * 400.0f, 400.0f});  // dragged between steps
    ASSERT_NEAR(volume.value(), 0.73f, 1e-4f);
    key(Key::Right);
    EXPECT_NEAR(volume.value(), 0.8f, 1e-5f) << "the next step, not 0.83";
    key(Key::Left);
    key(Key::Left);
    EXPECT_NEAR(volume.value(), 0.6f, 1e-5f);
    volume.setValue(1.0f);
    changes.clear();
    key(Key::Right);
    EXPECT_TRUE(changes.empty()) << "nothing changes past the end";
    EXPECT_EQ(ui.navigationFocus(), &volume) << "and focus does not leave sideways";
    key(Key::Down);
    EXPECT_EQ(ui.navigationFocus(), &below);

    // A standing slider of whole numbers: up and down work it, left moves on.
    ui.setNavigationFocus(&level);
    // Two ups and one down give 1, 2, 1: with whole numbers a press moves by 1, although a tenth
    // of the 0..5 range is only 0.5.
    pad(GamepadButton::DPadUp);
    key(Key::Up);
    key(Key::Down);
    EXPECT_EQ(level.value(), 1.0f);
    key(Key::Left);
    EXPECT_EQ(ui.navigationFocus(), &volume);
}

TEST_F(NavigationFixture, AnOpenDialogHoldsFocusAndBackButNotThePointer) {
    SceneObject& c = canvas();
    Button& menuBack = button("MenuBack", c, {100, 650});
    menuBack.object().addComponent<ButtonShortcut>().action = InputAction::Back;
    Button& play = button("Play", c, {640, 80});
    // The dialog spans x 340..940 and y 180..580. Neither MenuBack nor Play overlaps it, so what
    // keeps them out of reach is the dialog holding focus, not being covered.
    SceneObject& dialog = element("Dialog", c, {640, 380}, {600, 400});
    Button& ok = button("Ok", dialog, {150, 80});
    Button& cancel = button("Cancel", dialog, {450, 80});
    dialog.setActive(false);
    int backs = 0, cancels = 0;
    menuBack.onClick.addListener([&] { ++backs; });
    cancel.onClick.addListener([&] { ++cancels; });

    key(Key::Down);
    ASSERT_EQ(ui.navigationFocus(), &menuBack);
    dialog.setActive(true);
    EXPECT_EQ(ui.navigationFocus(), &menuBack) << "still beside the dialog until a press";
    key(Key::Right);
    EXPECT_EQ(ui.navigationFocus(), &ok) << "the next press goes to the dialog's first control";
    for (const Key k : {Key::Left, Key::Up, Key::Down}) {
        key(k);
        EXPECT_EQ(ui.navigationFocus(), &ok) << "the uncovered controls underneath are no focus stops";
    }
    // The first Right reaches Cancel. The second Right and the Up find nothing further inside the
    // dialog, so focus stays there.
    key(Key::Right);
    key(Key::Right);
    key(Key::Up);
    EXPECT_EQ(ui.navigationFocus(), &cancel);

    key(Key::Escape);
    EXPECT_EQ(backs, 0) << "Back does not reach under the dialog";
    click({100, 650});
    EXPECT_EQ(backs, 1) << "the pointer still works whatever it hits";
    // Clearing focus makes the next press a first one: A then only shows focus on Cancel without
    // clicking it, which is why cancels is 1 after B rather than 2.
    ui.setNavigationFocus(nullptr);
    cancel.object().addComponent<FocusStart>();
    cancel.object().addComponent<ButtonShortcut>().action = InputAction::Back;
    pad(GamepadButton::A);
    EXPECT_EQ(ui.navigationFocus(), &cancel) << "a marked control takes the first focus";
    pad(GamepadButton::B);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(backs, 1);

    // Closing the dialog hides its focused button too, so Down starts afresh at the topmost
    // control and a further Down reaches Play.
    dialog.setActive(false);
    key(Key::Down);
    ASSERT_EQ(ui.navigationFocus(), &menuBack);
    key(Key::Down);
    EXPECT_EQ(ui.navigationFocus(), &play);
    key(Key::Escape);
    EXPECT_EQ(backs, 2);
}

TEST_F(NavigationFixture, OnlyAVisibleDialogSizedPanelOverTheMiddleHoldsFocus) {
    const struct {
        const char* name;
        Vec2 centre;
        Vec2 size;
        float alpha;
        bool drawnFirst;  ///< made before the control beside it: a backdrop, not something over it
        int sortingOrder;
        // True when Up from the inside button must stay there, false when it must reach the
        // outside one.
        bool holds;
    } rows[] = {
        {"a dialog", {640, 360}, {600, 400}, 1.0f, false, 0, true},
        {"a dialog on a canvas drawn over the other", {640, 360}, {600, 400}, 1.0f, true, 1, true},
        {"a card in the middle", {640, 360}, {300, 150}, 1.0f, false, 0, false},
        {"a menu at the side", {1010, 330}, {500, 560}, 1.0f, false, 0, false},
        {"an invisible layout box", {640, 360}, {600, 400}, 0.0f, false, 0, false},
        {"a full-window backdrop under the controls", {640, 360}, {1280, 720}, 1.0f, true, 0, false},
    };
    // The side menu spans x 760..1260 and so misses the window's middle at x 640. The card does
    // cover the middle, but at 300×150 it is too small to count as a dialog.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SceneObject& c = canvas();
        SceneObject& panelCanvas = row.sortingOrder != 0 ? canvas(row.sortingOrder) : c;
        // Within one canvas creation order decides what is on top, so a backdrop has to exist
        // before the Outside button. On a canvas with a higher sorting order that no longer
        // matters, as the second row shows.
        SceneObject* panel = row.drawnFirst ? &element("Panel", panelCanvas, row.centre, row.size) : nullptr;
        Button& outside = button("Outside", c, {100, 680}, {120, 60});
        if (panel == nullptr) panel = &element("Panel", panelCanvas, row.centre, row.size);
        panel->getComponent<Image>()->color.a = row.alpha;
        // Half the panel's size, measured from its bottom-left corner, is its centre.
        Button& inside = button("Inside", *panel, row.size * 0.5f, {120, 60});
        frame();
        ui.setNavigationFocus(&inside);
        key(Key::Up);
        EXPECT_EQ(ui.navigationFocus(), row.holds ? &inside : &outside);
        // Both names may refer to the same canvas, which must be destroyed only once. The frame
        // then frees the objects, so the next row's focus search sees only its own controls.
        engine.destroy(c);
        if (&panelCanvas != &c) engine.destroy(panelCanvas);
        frame();
    }
}

TEST_F(NavigationFixture, ShortcutsPressTheirButtonOnlyWhileItIsShownAndInteractable) {
    SceneObject& c = canvas();
    Button& boost = button("Boost", c, {1100, 200});
    boost.object().addComponent<ButtonShortcut>().action = InputAction::Boost;
    Button& pause = button("Pause", c, {100, 650});
    auto& pauseKey = pause.object().addComponent<ButtonShortcut>();
    pauseKey.action = InputAction::Pause;
    // Lets Back work this button besides its own action, so P, Escape and B below make three
    // pauses.
    pauseKey.back = true;
    int boosts = 0, pauses = 0;
    boost.onClick.addListener([&] { ++boosts; });
    pause.onClick.addListener([&] { ++pauses; });

    key(Key::LeftShift);
    pad(GamepadButton::X);
    EXPECT_EQ(boosts, 2);
    boost.interactable = false;
    key(Key::LeftShift);
    // Restored before the object is hidden, so that each reason for staying silent is tried alone.
    boost.interactable = true;
    boost.object().setActive(false);
    key(Key::LeftShift);
    EXPECT_EQ(boosts, 2);

    key(Key::P);
    key(Key::Escape);
    pad(GamepadButton::B);
    EXPECT_EQ(pauses, 3);
    // A pause screen over the button: the shortcut does not reach through it.
    SceneObject& screen = element("PauseScreen", c, {100, 650}, {400, 300});
    // The screen spans x -100..300 and y 500..800. It covers the button but not the window's
    // middle, so the cover itself blocks the shortcut here, not a dialog holding focus.
    key(Key::P);
    EXPECT_EQ(pauses, 3);
    screen.setActive(false);

    // Connecting and disconnecting take separate frames, so the second is the loss of a pad
    // already known.
    input.queueGamepadConnected(true);
    frame();
    input.queueGamepadConnected(false);
    frame();
    EXPECT_EQ(pauses, 4) << "unplugging the pad mid-race pauses";
}

TEST_F(NavigationFixture, HoldButtonsHoldTheirActionWhilePressedWhereverReleased) {
    SceneObject& c = canvas();
    auto& throttle = element("Throttle", c, {1100, 150}, {150, 150}).addComponent<HoldButton>();
    frame();
    mouseDown({1100, 150});
    EXPECT_TRUE(throttle.isHeld());
    EXPECT_EQ(input.getActionValue(InputAction::Throttle), 1.0f);
    // The button reaches 75 units each way from (1100, 150), so this point is well outside it.
    mouseMove({400, 400});
    EXPECT_TRUE(throttle.isHeld()) << "sliding off keeps the press, like a phone button";
    mouseUp({400, 400});
    EXPECT_EQ(input.getActionValue(InputAction::Throttle), 0.0f);

    input.queueTouch(1, TouchPhase::Began, {1100, 150});
    frame();
    EXPECT_TRUE(input.getAction(InputAction::Throttle));
    throttle.object().setActive(false);  // the control panel hides mid-press
    // Read without running a frame: hiding the button lets go of the action at once.
    EXPECT_FALSE(input.getAction(InputAction::Throttle));
    input.queueTouch(1, TouchPhase::Ended, {1100, 150});
    frame();
    EXPECT_FALSE(input.getAction(InputAction::Throttle)) << "the late release takes nothing away twice";

    key(Key::Down);
    EXPECT_EQ(ui.navigationFocus(), nullptr) << "driving controls are no focus stops";
}

TEST_F(NavigationFixture, TheWheelTurnsWithThePointerAndSpringsBack) {
    SceneObject& c = canvas();
    auto& wheel = element("Wheel", c, {300, 300}, {200, 200}).addComponent<SteeringWheel>();
    frame();
    mouseDown({300, 400});   // top of the wheel
    mouseMove({400, 300});   // a quarter turn clockwise
    EXPECT_NEAR(wheel.angle(), 90.0f, 0.01f);
    // The axis is the angle's share of the limit: 90 / 120 = 0.75.
    EXPECT_NEAR(input.getAxisRaw("Horizontal"), 0.75f, 1e-4f);
    mouseMove({300, 200});   // another quarter: past the limit of 120
    EXPECT_NEAR(wheel.angle(), 120.0f, 0.01f);
    // The angle is held at 120 instead of counting the extra turn, so coming back a quarter gives
    // 120 - 90 = 30 straight away.
    mouseMove({200, 300});   // on round, then back the other way
    mouseMove({300, 200});
    EXPECT_NEAR(wheel.angle(), 30.0f, 0.01f) << "the seam at ±180° is crossed the short way";
    mouseUp({300, 200});
    // Half a second of frames is enough to come back to exactly 0, not just near it.
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(wheel.angle(), 0.0f);
    EXPECT_EQ(input.getAxisRaw("Horizontal"), 0.0f);
}

TEST_F(NavigationFixture, TheOnScreenKeyboardTypesIntoAFieldEnteredWithThePad) {
    SceneObject& c = canvas();
    auto& field = element("Name", c, {640, 600}, {400, 60}).addComponent<InputField>();
    field.characterLimit = 12;
    std::string ended;
    field.onEndEdit.addListener([&](const std::string& text) { ended = text; });

    // This press only shows focus on the field; A then starts the edit, which brings up the
    // keyboard.
    pad(GamepadButton::DPadDown);
    ASSERT_EQ(ui.navigationFocus(), &field);
    pad(GamepadButton::A);
    ASSERT_TRUE(field.isFocused());
    OnScreenKeyboard* keyboard = ui.keyboard();
    ASSERT_NE(keyboard, nullptr);
    ASSERT_NE(ui.navigationFocus(), nullptr);
    EXPECT_EQ(keyboardAbove(ui.navigationFocus()->object()), keyboard) << "focus goes to the keys";

    pad(GamepadButton::A);          // the first key, "1"
    pad(GamepadButton::DPadDown);   // "Q"
    pad(GamepadButton::A);
    pad(GamepadButton::A);          // shift was for one letter
    pad(GamepadButton::DPadUp);     // back to the digits: no leaving the keyboard upward
    pad(GamepadButton::DPadUp);
    // Up from Q landed on 1 and the second Up stayed there, so this types another 1.
    pad(GamepadButton::A);
    EXPECT_EQ(field.text(), "1Qq1");
    input.queueText("z");           // a real keyboard still types
    frame();
    EXPECT_EQ(input.getKeyDown(Key::Z), false);
    // Backspace removes the z typed just before, leaving 1Qq1 for the space to follow. A queued
    // click waits for the next frame, hence one after each.
    ui.queueClick(*keyboard->findKey("Backspace"));  // and a tap on a key works too
    frame();
    ui.queueClick(*keyboard->findKey("Space"));
    frame();
    EXPECT_EQ(field.text(), "1Qq1 ");
    EXPECT_TRUE(field.isFocused()) << "pressing keys keeps the field edited";

    pad(GamepadButton::B);
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(ended, "1Qq1 ");
    EXPECT_EQ(ui.keyboard(), nullptr);
    EXPECT_FALSE(input.textFocus());
    EXPECT_EQ(ui.navigationFocus(), &field) << "focus returns to the field";
    EXPECT_EQ(engine.findObjectOfType<OnScreenKeyboard>(), nullptr);

    // Return enters a field from the keyboard too, and a second Return finishes it.
    key(Key::Return);
    ASSERT_NE(ui.keyboard(), nullptr);
    // The text and the Return arrive in the same frame. The text has to go in before the edit
    // ends, or the ended value would lack the exclamation mark.
    input.queueText("!");
    key(Key::Return);
    EXPECT_EQ(ended, "1Qq1 !");
    EXPECT_EQ(ui.keyboard(), nullptr);
}

TEST_F(NavigationFixture, ATapPressesAButtonOnceAndLeavesNoMouseState) {
    SceneObject& c = canvas();
    Button& b = button("B", c, {400, 400});
    int clicks = 0;
    b.onClick.addListener([&] { ++clicks; });
    // Press and release are queued for the same frame, so neither may swallow the other. The later
    // frames give a delayed or second click the chance to show up in the count.
    input.queueTouch(3, TouchPhase::Began, {400, 400});
    input.queueTouch(3, TouchPhase::Ended, {400, 400});
    frame();
    frame();
    frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(input.getMouseButton(0));
}

}  // namespace
}  // namespace ds::test
