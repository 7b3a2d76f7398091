/*
 * Hands SDL events to a window's input feed and checks what comes out in the input state, the
 * engine's pause flag, the renderer's frame count and the UI. Most events are built by the
 * fixture's helpers and given straight to the feed; the virtual pad and the slow-frame test go
 * through SDL's own queue, so there pumpEvents() has to run before frame(). Input is read only
 * after frame(), while pausing is checked right after the event. Each fixture test opens a 320x240
 * window, and the expected pixel positions are worked out from that size.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "DisplayFixture.h"
#include "platform/render/gl/SdlInputFeed.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonShortcut.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"

namespace ds::test {
namespace {

// The helpers zero the whole event before filling it, so a field they leave out reads as 0.
// GoogleTest builds a new fixture for each test, so the flags gathered in pumped do not leak from
// one test to the next.
struct SdlInputFeedTest : DisplayFixture {
    SdlInputFeed::Pumped pumped;

    // Bypasses SDL's queue and needs the window, so open() must come first. The results land in
    // this fixture's pumped, which keeps gathering over all events of the test.
    void feed(const SDL_Event& event) { window->feed().handle(event, pumped); }
    // The repeat field stays 0, so every press sent from here counts as a fresh one.
    void key(SDL_Scancode code, bool down, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = code;
        e.key.keysym.mod = mod;
        feed(e);
    }
    // Takes window coordinates as SDL gives them, with y counted from the top. The which argument
    // tells a real mouse (0) from the copy SDL makes of a touch (SDL_TOUCH_MOUSEID).
    void mouseButton(int x, int y, bool down, Uint32 which = 0) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = which;
        e.button.x = x;
        e.button.y = y;
        feed(e);
    }
    // SDL gives finger positions as fractions of the window from its top-left corner, not as
    // pixels. The id has to stay the same from down through motion to up for the events to belong
    // to one touch.
    void finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        feed(e);
    }
    void windowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        feed(e);
    }
};

// The mapping is a static function, so no window is opened. A scancode without a counterpart in
// Key must give nullopt, as Caps Lock does here.
TEST(SdlKeyMapTest, ScancodesMapToTheKeysTheyArePrintedWith) {
    const struct {
        SDL_Scancode code;
        std::optional<Key> key;
    } rows[] = {
        {SDL_SCANCODE_W, Key::W},          {SDL_SCANCODE_A, Key::A},       {SDL_SCANCODE_Z, Key::Z},
        {SDL_SCANCODE_1, Key::Digit1},     {SDL_SCANCODE_9, Key::Digit9},  {SDL_SCANCODE_0, Key::Digit0},
        {SDL_SCANCODE_SPACE, Key::Space},  {SDL_SCANCODE_ESCAPE, Key::Escape}, {SDL_SCANCODE_LALT, Key::LeftAlt},
        {SDL_SCANCODE_LCTRL, Key::LeftControl}, {SDL_SCANCODE_F12, Key::F12}, {SDL_SCANCODE_GRAVE, Key::Backquote},
        {SDL_SCANCODE_CAPSLOCK, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(SDL_GetScancodeName(row.code));
        EXPECT_EQ(SdlInputFeed::keyFromScancode(row.code), row.key);
    }
}

TEST_F(SdlInputFeedTest, KeysArriveOnceAndFullscreenKeysStayWithTheWindow) {
    open(320, 240);
    key(SDL_SCANCODE_W, true);
    // Built by hand because key() cannot set the repeat flag. S gets no first press, so a feed
    // that took repeats for presses would show it as held.
    SDL_Event repeat{};
    repeat.type = SDL_KEYDOWN;
    repeat.key.repeat = 1;
    repeat.key.keysym.scancode = SDL_SCANCODE_S;
    feed(repeat);
    key(SDL_SCANCODE_F11, true);
    key(SDL_SCANCODE_RETURN, true, KMOD_LALT);
    frame();
    EXPECT_TRUE(input.getKeyDown(Key::W));
    EXPECT_FALSE(input.getKey(Key::S));
    EXPECT_FALSE(input.getKey(Key::F11));
    EXPECT_FALSE(input.getKey(Key::Return));
    // No window event was fed, only keys, so it is the fullscreen keys that must raise this flag.
    EXPECT_TRUE(pumped.resized);
}

TEST_F(SdlInputFeedTest, MouseIsInPixelsFromTheBottomLeftAndTouchesAreNeverClicks) {
    open(320, 240);
    mouseButton(10, 20, true);
    frame();
    EXPECT_TRUE(input.getMouseButtonDown(0));
    // SDL's y of 20 from the top becomes 240 - 20 = 220 from the bottom.
    EXPECT_EQ(input.mousePosition(), Vec2(10.0f, 220.0f));
    // Without this release the button would still be held, and the check below that a touch is no
    // click would fail for the wrong reason.
    mouseButton(10, 20, false);
    frame();

    // SDL's own mouse copy of a touch, and the touch itself.
    mouseButton(160, 120, true, SDL_TOUCH_MOUSEID);
    finger(SDL_FINGERDOWN, 77, 0.25f, 0.25f);
    frame();
    EXPECT_FALSE(input.getMouseButton(0));
    ASSERT_EQ(input.touchCount(), 1u);
    EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Began);
    // A quarter of 320 is 80 across; a quarter down from the top leaves 0.75 * 240 = 180 from the
    // bottom.
    EXPECT_EQ(input.getTouch(0).position, Vec2(80.0f, 180.0f));
    finger(SDL_FINGERMOTION, 77, 0.5f, 0.5f);
    frame();
    EXPECT_EQ(input.getTouch(0).position, Vec2(160.0f, 120.0f));
    finger(SDL_FINGERUP, 77, 0.5f, 0.5f);
    frame();
    // An ended touch must stay listed for the frame in which it ends, or the game could not see
    // the release.
    EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Ended);
}

TEST_F(SdlInputFeedTest, WheelAndTypedTextOnlyWhileAFieldHasFocus) {
    open(320, 240);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = 2.0f;
    // A flipped wheel reports its values with the sign reversed, so 2 must arrive as -2. The
    // whole-step field stays 0, which shows that the precise value is the one used.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    feed(wheel);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "é", sizeof(text.text.text));
    feed(text);
    frame();
    EXPECT_EQ(input.mouseScrollDelta().y, -2.0f);
    EXPECT_EQ(input.textThisFrame(), "");

    // The same text event is fed again, so focus is the only thing that differs from the first
    // half.
    input.setTextFocus(true);
    feed(text);
    frame();
    EXPECT_EQ(input.textThisFrame(), "é");
}

TEST_F(SdlInputFeedTest, FocusLossAndMinimisingPauseTheGameAndStopDrawing) {
    open(320, 240);
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    // No frame runs before this check: pausing has to take effect while the event is being
    // handled.
    EXPECT_TRUE(engine.applicationPaused());
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_FALSE(engine.applicationPaused());

    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    // Focus comes back before the window is restored on some desktops: still paused.
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_TRUE(engine.applicationPaused());
    // Taken while minimised, as the base for both counts below: frame() must add nothing now and
    // exactly one after the window is restored.
    const std::uint64_t drawn = window->renderer().framesDrawn();
    ASSERT_TRUE(window->pumpEvents());
    frame();
    EXPECT_EQ(window->renderer().framesDrawn(), drawn);

    windowEvent(SDL_WINDOWEVENT_RESTORED);
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_FALSE(engine.applicationPaused());
    ASSERT_TRUE(window->pumpEvents());
    frame();
    EXPECT_EQ(window->renderer().framesDrawn(), drawn + 1);
}

TEST_F(SdlInputFeedTest, AVirtualPadPlugsInDrivesAndUnpluggingPressesTheShownPauseButton) {
    // An off-screen window never has focus, and SDL drops pad events without it by default.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    open(320, 240);
    SceneObject& canvas = engine.createObject("Canvas");
    canvas.addComponent<Canvas>();
    canvas.addComponent<RectTransform>();
    SceneObject& pauseObject = engine.createObject("PauseButton", &canvas);
    auto& rect = pauseObject.addComponent<RectTransform>();
    rect.anchorMin = rect.anchorMax = Vec2(0.5f);
    pauseObject.addComponent<Image>();
    auto& pause = pauseObject.addComponent<Button>();
    pauseObject.addComponent<ButtonShortcut>().action = InputAction::Pause;
    int pauses = 0;
    pause.onClick.addListener([&] { ++pauses; });

    // The pad gets every axis and button SDL's controller layout knows, and no hats. A negative
    // result means failure; otherwise it is the device index needed again for detaching.
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* stick = SDL_JoystickOpen(device);
    ASSERT_NE(stick, nullptr) << SDL_GetError();
    // Attaching only queues a device event. Pumping passes it to the feed, and the frame after
    // that makes the pad visible to the input object.
    ASSERT_TRUE(window->pumpEvents());
    frame();
    ASSERT_TRUE(input.gamepadConnected());
    EXPECT_EQ(window->feed().controllerCount(), 1u);

    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
    // SDL's stick axes grow downwards, so pushing up is negative here and must read as +1 below.
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, -32767);  // stick pushed up
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    ASSERT_TRUE(window->pumpEvents());
    frame();
    EXPECT_TRUE(input.getGamepadButton(GamepadButton::A));
    EXPECT_FLOAT_EQ(input.gamepadAxis(GamepadAxis::LeftY), 1.0f) << "y up";
    EXPECT_FLOAT_EQ(input.getActionValue(InputAction::Throttle), 1.0f);
    EXPECT_EQ(pauses, 0);

    // The test's own handle is closed before the device goes away; the index from attaching is
    // still what detaching takes.
    SDL_JoystickClose(stick);
    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
    ASSERT_TRUE(window->pumpEvents());
    frame();
    // A and the trigger were still held when the pad vanished, so their values must drop to zero
    // instead of sticking. The single pause comes from the unplugging, as the count was 0 before
    // it.
    EXPECT_FALSE(input.gamepadConnected());
    EXPECT_FALSE(input.getGamepadButton(GamepadButton::A));
    EXPECT_EQ(input.getActionValue(InputAction::Throttle), 0.0f);
    EXPECT_EQ(pauses, 1);
}

TEST_F(SdlInputFeedTest, ATouchTapPressesAButtonOnce) {
    open(320, 240);
    SceneObject& canvas = engine.createObject("Canvas");
    canvas.addComponent<Canvas>();
    canvas.addComponent<RectTransform>();
    SceneObject& object = engine.createObject("Button", &canvas);
    auto& rect = object.addComponent<RectTransform>();
    rect.anchorMin = rect.anchorMax = Vec2(0.5f);
    object.addComponent<Image>();
    int clicks = 0;
    object.addComponent<Button>().onClick.addListener([&] { ++clicks; });
    // The touch, and SDL's mouse copy of it when the hint is ignored.
    mouseButton(160, 120, true, SDL_TOUCH_MOUSEID);
    finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f);
    mouseButton(160, 120, false, SDL_TOUCH_MOUSEID);
    finger(SDL_FINGERUP, 5, 0.5f, 0.5f);
    // Press and release were both fed before any frame. Several frames leave time for the two to
    // play out, and for a second click to show up if the mouse copy got through.
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(SdlInputFeedTest, ASlowFrameKeepsTheOrderOfAClickTypingAndAnotherClick) {
    open(320, 240);
    SceneObject& canvas = engine.createObject("Canvas");
    canvas.addComponent<Canvas>();
    canvas.addComponent<RectTransform>();
    // Both anchors sit on one point, so at a width of 320 the centres are at 0.25 * 320 = 80 and
    // 0.75 * 320 = 240, the x values clicked below.
    const auto place = [&](const char* name, float anchorX) -> SceneObject& {
        SceneObject& object = engine.createObject(name, &canvas);
        auto& rect = object.addComponent<RectTransform>();
        rect.anchorMin = rect.anchorMax = Vec2(anchorX, 0.5f);
        rect.sizeDelta = {300.0f, 200.0f};
        object.addComponent<Image>();
        return object;
    };
    auto& field = place("Name", 0.25f).addComponent<InputField>();
    std::string saved;
    // Copies the text at the moment of the click, so a click handled before the typing would save
    // too little.
    place("Save", 0.75f).addComponent<Button>().onClick.addListener([&] { saved = field.text(); });
    frame();
    // All of it waits in SDL's queue while one long frame runs, as a quick player's input does.
    const auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    const auto click = [&](int x) {
        for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = 120;
            push(e);
        }
    };
    click(80);
    // Each letter is a key press followed by its text, so the test can tell whether the field got
    // the text and whether the game saw the key.
    for (const char* letter : {"H", "E"}) {
        SDL_Event keyDown{};
        keyDown.type = SDL_KEYDOWN;
        keyDown.key.keysym.scancode = letter[0] == 'H' ? SDL_SCANCODE_H : SDL_SCANCODE_E;
        push(keyDown);
        SDL_Event text{};
        text.type = SDL_TEXTINPUT;
        SDL_strlcpy(text.text.text, letter, sizeof(text.text.text));
        push(text);
    }
    click(240);
    bool gameSawH = false;
    // One pass need not use up the whole queue: the feed may spread the events over frames to keep
    // their order, and eight passes leave room for that.
    for (int i = 0; i < 8; ++i) {
        window->pumpEvents();
        frame();
        // Collected in every pass, since getKeyDown holds only for the frame of the press.
        gameSawH = gameSawH || input.getKeyDown(Key::H);
    }
    EXPECT_EQ(saved, "HE");
    EXPECT_FALSE(gameSawH) << "a letter typed into the field reached the game";
}

}  // namespace
}  // namespace ds::test
