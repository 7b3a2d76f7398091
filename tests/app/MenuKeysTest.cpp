#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "MenuWalk.h"
#include "app/GameRuntime.h"
#include "app/ScriptRunner.h"
#include "platform/input/Input.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"

namespace app::test {
namespace {

/// How a row's player works the menus: arrow keys and Escape, or a d-pad and B.
enum class Device { Keys, Pad };

/// A screen as a script sets it up, and what its back button (Escape, pad B) does there.
struct Screen {
    const char* name;
    std::string setup;
    const char* closes = nullptr;  ///< shown before Back, hidden (or gone) after; nullptr: Back does nothing
    int sceneAfter = -1;           ///< the scene Back leads to (-1: the same)
    bool windowed = false;         ///< ads wait for the player to close them, as in a window
    const char* panel = nullptr;   ///< the panel focus keeps to, though the screen under it shows beside it
};

const std::string kMenu = "seconds 2.2\nexpect scene 1\n";
const std::string kGarage = kMenu + "press TapToStart\ntype inputField Pad\npress ButtonSaveName\n";
const std::string kRace = kGarage +
                          "press raceButton\npress Map0\npress themeNextButton\npress Track0\npress playButton\n"
                          "frames 2\nexpect scene 2\n";
// The objective pop-up shows a moment after the introduction is confirmed.
const std::string kPopUp = kRace + "press Button_OkClicked\nseconds 0.5\n";
const std::string kDriving = kPopUp + "press CloseButton\nuntil GameManager.enableControlPanel active 8\n";
// A won race: the next level has been unlocked, so the screen offers it.
const std::string kComplete = kDriving + "set 0LEVEL1 int 3\ncall GameManager.ShowLevelCompleted\nuntil GameManager.showLevelCompleteGO active 2\n";
const std::string kFailed = kDriving + "call GameManager.ShowLevelFailed\nuntil GameManager.showLevelFailedGO active 2\n";
const std::string kShopAd = kMenu + "load \"Shop\"\nseconds 2\npress Button_CoinsAdClicked\nframes 2\n";

struct MenuKeysTest : testing::Test {
    std::unique_ptr<GameRuntime> runtime;
    std::ostringstream out;
    std::ostringstream err;
    Device device = Device::Keys;

    void start(bool windowed) {
        runtime.reset();
        RuntimeOptions options;
        options.dataDir = DUNESTRIKE_DATA_DIR;
        options.headless = !windowed;
        auto created = GameRuntime::create(options);
        ASSERT_TRUE(created.ok()) << created.error().message;
        runtime = std::move(created.value());
        if (device == Device::Pad) runtime->input().queueGamepadConnected(true);
    }
    void script(const std::string& text) {
        ScriptRunner runner(*runtime, out, err);
        ASSERT_EQ(runner.runText(text, "setup.txt"), 0) << err.str() << out.str();
    }
    void frame() { runtime->runFrame(); }
    void tap(ds::Key key) {
        runtime->input().queueKey(key, true);
        frame();
        runtime->input().queueKey(key, false);
        frame();
    }
    void tap(ds::GamepadButton button) {
        runtime->input().queueGamepadButton(button, true);
        frame();
        runtime->input().queueGamepadButton(button, false);
        frame();
    }
    void back() { device == Device::Keys ? tap(ds::Key::Escape) : tap(ds::GamepadButton::B); }
    void confirm() { device == Device::Keys ? tap(ds::Key::Return) : tap(ds::GamepadButton::A); }
    /// Runs frames (at most ten seconds of them) until `done`.
    void runUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 600 && !done(); ++i) frame();
    }

    MenuWalk walk() {
        return MenuWalk{runtime->engine(), runtime->ui(), [this](ds::NavDirection direction) {
                            static constexpr ds::Key keys[] = {ds::Key::Up, ds::Key::Down, ds::Key::Left, ds::Key::Right};
                            static constexpr ds::GamepadButton pads[] = {ds::GamepadButton::DPadUp, ds::GamepadButton::DPadDown,
                                                                        ds::GamepadButton::DPadLeft, ds::GamepadButton::DPadRight};
                            const auto i = static_cast<std::size_t>(direction);
                            device == Device::Keys ? tap(keys[i]) : tap(pads[i]);
                        }};
    }

    /// Every shown control (on the screen's panel, where it has one) can be reached with the
    /// arrows from where focus starts, and Back presses the screen's back button, or does nothing
    /// where it has none.
    void checkScreens(const std::vector<Screen>& screens) {
        for (const Device d : {Device::Keys, Device::Pad}) {
            device = d;
            for (const Screen& screen : screens) {
                SCOPED_TRACE(std::string(screen.name) + (d == Device::Keys ? " (keys)" : " (pad)"));
                start(screen.windowed);
                ASSERT_NO_FATAL_FAILURE(script(screen.setup));
                MenuWalk menu = walk();
                const std::set<std::string> shown = menu.focusable();
                EXPECT_FALSE(shown.empty());
                if (screen.panel != nullptr) {
                    const std::set<std::string> onPanel = menu.focusableIn(screen.panel);
                    EXPECT_FALSE(onPanel.empty());
                    EXPECT_EQ(menu.reachable(), onPanel);
                } else {
                    EXPECT_EQ(menu.reachable(), shown);
                }
                const int scene = runtime->engine().activeScene().buildIndex();
                if (screen.closes != nullptr) {
                    ASSERT_NE(menu.shown(screen.closes), nullptr);
                }

                back();
                // Leaving a race waits a moment for its button's sound.
                if (screen.sceneAfter >= 0) {
                    runUntil([&] { return runtime->engine().activeScene().buildIndex() == screen.sceneAfter; });
                }
                for (int i = 0; i < 10 && runtime->engine().sceneLoadPending(); ++i) frame();
                frame();
                EXPECT_FALSE(runtime->engine().quitRequested());
                EXPECT_EQ(runtime->engine().activeScene().buildIndex(), screen.sceneAfter >= 0 ? screen.sceneAfter : scene);
                if (screen.closes != nullptr) {
                    EXPECT_EQ(menu.shown(screen.closes), nullptr);
                } else if (screen.sceneAfter < 0) {
                    EXPECT_EQ(menu.focusable(), shown);
                }
            }
        }
    }
};

TEST_F(MenuKeysTest, MenuScreensAreWalkedWithArrowsAndLeftByTheirBackButton) {
    checkScreens({
        {"title page", kMenu},
        {"name page", kMenu + "press TapToStart\n"},
        {"garage", kGarage},
        {"map choice", kGarage + "press raceButton\n", "mapPanel"},
        {"track choice", kGarage + "press raceButton\npress Map0\npress themeNextButton\n", "trackPanel"},
        {.name = "settings, audio", .setup = kGarage + "press SettingsButton\n", .closes = "settingsPage", .panel = "settingsPage"},
        {.name = "settings, controls", .setup = kGarage + "press SettingsButton\npress controlButton\n", .closes = "settingsPage",
         .panel = "settingsPage"},
        {.name = "settings, motion blur", .setup = kGarage + "press SettingsButton\npress motionBlurButton\n",
         .closes = "settingsPage", .panel = "settingsPage"},
        // The gift opens its panel once a day's wait is over.
        {.name = "daily reward", .setup = kGarage + "clock +86401\nload 1\npress TapToStart\npress giftButton\n",
         .closes = "dailyRewardPanel", .panel = "dailyRewardPanel"},
        // A menu at the side, beside the garage it works on: no dialog.
        {"customisation", kGarage + "press Customize\n", "customizeMenu"},
        {.name = "not enough credits", .setup = kGarage + "press Customize\npress ColorButton1\npress buyButton\n",
         .closes = "OfferWindow", .panel = "OfferWindow"},
        {.name = "not enough coins", .setup = kGarage + "press NextCar\npress Buy\n", .closes = "Shop", .panel = "Shop"},
    });
}

TEST_F(MenuKeysTest, ShopComingSoonAndAdCardsGoBackOnlyWhenTheyMay) {
    checkScreens({
        {"shop", kMenu + "load \"Shop\"\n", nullptr, 1},
        {"coming soon", kMenu + "load 5\n", nullptr, 1},
        // The card's close control works only after its seconds: until then Back skips nothing.
        {"ad card, closing not yet allowed", kShopAd},
        {"ad card, closing allowed", kShopAd + "seconds 5.5\n", "AdHouseCard", -1, true},
    });
}

TEST_F(MenuKeysTest, RaceScreensBeforeTheStartHaveNoBackThePauseScreenResumesAndTheEndScreensGoHome) {
    checkScreens({
        {.name = "motion blur introduction", .setup = kRace, .panel = "MotionBlurPanel"},
        {.name = "objective pop-up", .setup = kPopUp, .panel = "PopUpPanel"},
        {.name = "pause screen", .setup = kDriving + "press PauseButton\n", .closes = "PauseScreen", .panel = "PauseScreen"},
        {.name = "level complete", .setup = kComplete, .closes = "LevelComplete", .sceneAfter = 0, .panel = "LevelComplete"},
        {.name = "level failed", .setup = kFailed, .closes = "LevelFailed", .sceneAfter = 0, .panel = "LevelFailed"},
    });
}

TEST_F(MenuKeysTest, OnTheEndScreensTheFirstConfirmShowsTheNextStepAndTheSecondTakesIt) {
    const struct {
        const char* name;
        const std::string* setup;
        const char* screen;
        const char* primary;
        int track;  ///< SELECTED_TRACK after it
    } rows[] = {
        {"level complete: next track", &kComplete, "LevelComplete", "NextButton", 1},
        {"level failed: the same again", &kFailed, "LevelFailed", "RestartButton", 0},
    };
    for (const Device d : {Device::Keys, Device::Pad}) {
        device = d;
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (d == Device::Keys ? " (keys)" : " (pad)"));
            start(false);
            ASSERT_NO_FATAL_FAILURE(script(*row.setup));
            MenuWalk menu = walk();
            ds::SceneObject* screen = menu.shown(row.screen);
            ASSERT_NE(screen, nullptr);
            const ds::Ref<ds::SceneObject> shownScreen(*screen);
            // The pause button still shows beside the screen, but under it.
            device == Device::Keys ? tap(ds::Key::P) : tap(ds::GamepadButton::Start);
            EXPECT_EQ(menu.shown("PauseScreen"), nullptr);
            // Pad A is the handbrake a moment ago: the first press only shows the focus.
            confirm();
            EXPECT_EQ(menu.focusName(), row.primary);
            EXPECT_TRUE(shownScreen);
            confirm();
            runUntil([&] { return !shownScreen; });
            EXPECT_FALSE(shownScreen) << "the race scene loads again";
            EXPECT_EQ(runtime->engine().activeScene().buildIndex(), 2);
            EXPECT_EQ(runtime->prefs().getInt("SELECTED_TRACK", -1), row.track);
        }
    }
}

TEST_F(MenuKeysTest, TheSoundAndMusicSlidersMoveAStepAPressWithArrowsAndPad) {
    for (const Device d : {Device::Keys, Device::Pad}) {
        device = d;
        SCOPED_TRACE(d == Device::Keys ? "keys" : "pad");
        start(false);
        ASSERT_NO_FATAL_FAILURE(script(kGarage + "press SettingsButton\n"));
        MenuWalk menu = walk();
        const struct {
            const char* slider;
            const char* pref;
        } rows[] = {{"soundSlider", "SOUND"}, {"musicSlider", "MUSIC"}};
        for (const auto& row : rows) {
            SCOPED_TRACE(row.slider);
            ASSERT_TRUE(menu.focusOn(row.slider)) << "focus stuck on " << menu.focusName();
            auto* slider = menu.shown(row.slider)->getComponent<ds::Slider>();
            slider->setValue(0.5f);
            menu.press(ds::NavDirection::Left);
            EXPECT_FLOAT_EQ(slider->value(), 0.4f);
            EXPECT_FLOAT_EQ(runtime->prefs().getFloat(row.pref, -1.0f), 0.4f) << "saved as the player's choice";
            menu.press(ds::NavDirection::Right);
            menu.press(ds::NavDirection::Right);
            EXPECT_FLOAT_EQ(runtime->prefs().getFloat(row.pref, -1.0f), 0.6f);
            EXPECT_EQ(menu.focusName(), row.slider);
        }
        // Up and down still go between the sliders.
        menu.press(ds::NavDirection::Up);
        EXPECT_EQ(menu.focusName(), "soundSlider");
    }
}

TEST_F(MenuKeysTest, TheKeyboardAloneTakesAFreshPlayerFromTheTitleIntoARace) {
    start(false);
    script(kMenu);
    MenuWalk menu = walk();
    const auto choose = [&](const char* name) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(menu.focusOn(name)) << "focus stuck on " << menu.focusName();
        confirm();
    };
    ASSERT_NO_FATAL_FAILURE(choose("TapToStart"));
    // Return on the field opens the on-screen keyboard; real keys type into it, Return ends it.
    ASSERT_NO_FATAL_FAILURE(choose("inputField"));
    ASSERT_NE(runtime->ui().keyboard(), nullptr);
    runtime->input().queueText("Kay");
    confirm();
    EXPECT_EQ(runtime->ui().keyboard(), nullptr);
    for (const char* name : {"ButtonSaveName", "raceButton", "Map0", "themeNextButton", "Track0", "playButton"}) {
        ASSERT_NO_FATAL_FAILURE(choose(name));
    }
    script("frames 2\nexpect scene 2\nexpect pref USER_NAME Kay\n");
    ASSERT_NO_FATAL_FAILURE(choose("Button_OkClicked"));
    script("seconds 0.5\n");
    ASSERT_NO_FATAL_FAILURE(choose("CloseButton"));
    script("until GameManager.enableControlPanel active 8\n");
}

}  // namespace
}  // namespace app::test
