#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "MenuWalk.h"
#include "app/GameRuntime.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/gl/GameWindow.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/ui/InputField.h"
#include "platform/vehicle/CarController.h"

namespace app::test {
namespace {

/// The game in an off-screen window with SDL's virtual gamepad as the only device: what the
/// pad does reaches the game the way a real one does, through SDL's controller events.
struct PadJourneyTest : testing::Test {
    std::unique_ptr<GameRuntime> runtime;
    std::unique_ptr<ds::GameWindow> window;  // after the runtime: closed before it goes
    int device = -1;
    SDL_Joystick* stick = nullptr;
    long frames = 0;

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // An off-screen window never has focus, and SDL drops pad events without it by default.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        RuntimeOptions options;
        options.dataDir = DUNESTRIKE_DATA_DIR;  // a fresh in-memory store, simulated frames
        auto created = GameRuntime::create(options);
        ASSERT_TRUE(created.ok()) << created.error().message;
        runtime = std::move(created.value());
        ds::WindowOptions small;
        small.width = 320;
        small.height = 180;
        small.vsync = false;
        auto opened = ds::GameWindow::open(runtime->engine(), runtime->input(), runtime->ui(), small);
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        window = std::move(opened.value());
        device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(device, 0) << SDL_GetError();
        stick = SDL_JoystickOpen(device);
        ASSERT_NE(stick, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        if (stick != nullptr) SDL_JoystickClose(stick);
        if (device >= 0) SDL_JoystickDetachVirtual(device);
        window.reset();
        runtime.reset();
    }

    void frame() {
        ASSERT_TRUE(window->pumpEvents());
        // The pad's way into the game is under test here, not the picture, and drawing is most of
        // a frame's cost: one frame in 30 is drawn, so the renderer still runs along the walk.
        window->renderer().setDrawing(++frames % 30 == 0);
        runtime->runFrame();
    }
    /// Runs frames until `done` holds, at most `maxFrames`.
    bool runUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    void press(SDL_GameControllerButton button) {
        SDL_JoystickSetVirtualButton(stick, button, 1);
        frame();
        SDL_JoystickSetVirtualButton(stick, button, 0);
        frame();
    }
    MenuWalk walk() {
        return MenuWalk{runtime->engine(), runtime->ui(), [this](ds::NavDirection direction) {
                            static constexpr SDL_GameControllerButton pads[] = {
                                SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
                                SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT};
                            press(pads[static_cast<std::size_t>(direction)]);
                        }};
    }
    int scene() { return runtime->engine().activeScene().buildIndex(); }
};

TEST_F(PadJourneyTest, APadAloneTakesAFreshPlayerFromTheTitleIntoARaceAndDrivesTheCar) {
    MenuWalk menu = walk();
    const auto choose = [&](const char* name) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(runUntil([&] { return menu.shown(name) != nullptr; }, 120)) << name << " never shows";
        ASSERT_TRUE(menu.focusOn(name)) << "focus stuck on " << menu.focusName();
        press(SDL_CONTROLLER_BUTTON_A);
    };
    ASSERT_TRUE(runUntil([&] { return runtime->input().gamepadConnected() && scene() == 1; }, 600));

    ASSERT_NO_FATAL_FAILURE(choose("TapToStart"));
    // Entered with the pad, the name field opens the on-screen keyboard; its keys type the name.
    ASSERT_NO_FATAL_FAILURE(choose("inputField"));
    ASSERT_NE(runtime->ui().keyboard(), nullptr);
    for (const char* key : {"Key_P", "Key_A", "Key_D", "Key_Done"}) ASSERT_NO_FATAL_FAILURE(choose(key));
    EXPECT_EQ(runtime->ui().keyboard(), nullptr);
    for (const char* name : {"ButtonSaveName", "raceButton", "Map0", "themeNextButton", "Track0", "playButton"}) {
        ASSERT_NO_FATAL_FAILURE(choose(name));
    }
    EXPECT_EQ(runtime->prefs().getString("USER_NAME"), "Pad");
    ASSERT_TRUE(runUntil([&] { return scene() == 2; }, 600));

    // The first race: the motion-blur introduction, then the objective pop-up whose close starts
    // the countdown; the driving controls show when it ends.
    ASSERT_NO_FATAL_FAILURE(choose("Button_OkClicked"));
    ASSERT_NO_FATAL_FAILURE(choose("CloseButton"));
    ASSERT_TRUE(runUntil([&] { return menu.shown("ControlPanel") != nullptr; }, 600));

    ds::SceneObject* car = runtime->engine().findWithTag("Player");
    ASSERT_NE(car, nullptr);
    ASSERT_NE(car->getComponent<ds::CarController>(), nullptr);
    const ds::Vec3 start = car->transform().position();
    const ds::Vec3 ahead = car->transform().forward();
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    for (int i = 0; i < 120; ++i) ASSERT_NO_FATAL_FAILURE(frame());
    // Left alone the car only settles by millimetres: this is the throttle.
    const ds::Vec3 moved = car->transform().position() - start;
    EXPECT_GT(moved.x * ahead.x + moved.y * ahead.y + moved.z * ahead.z, 3.0f) << "metres forward in 2 s of full throttle";
}

}  // namespace
}  // namespace app::test
