#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "MenuWalk.h"
#include "app/GameRuntime.h"
#include "app/ScriptRunner.h"
#include "platform/input/Input.h"
#include "platform/ui/InputField.h"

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
};

const std::string kMenu = "seconds 2.2\nexpect scene 1\n";
const std::string kGarage = kMenu + "press TapToStart\ntype inputField Pad\npress ButtonSaveName\n";
const std::string kRace = kGarage +
                          "press raceButton\npress Map0\npress themeNextButton\npress Track0\npress playButton\n"
                          "frames 2\nexpect scene 2\n";
// The objective pop-up shows a moment after the introduction is confirmed.
const std::string kPopUp = kRace + "press Button_OkClicked\nseconds 0.5\n";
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

    MenuWalk walk() {
        return MenuWalk{runtime->engine(), runtime->ui(), [this](ds::NavDirection direction) {
                            static constexpr ds::Key keys[] = {ds::Key::Up, ds::Key::Down, ds::Key::Left, ds::Key::Right};
                            static constexpr ds::GamepadButton pads[] = {ds::GamepadButton::DPadUp, ds::GamepadButton::DPadDown,
                                                                        ds::GamepadButton::DPadLeft, ds::GamepadButton::DPadRight};
                            const auto i = static_cast<std::size_t>(direction);
                            device == Device::Keys ? tap(keys[i]) : tap(pads[i]);
                        }};
    }

    /// Every shown control can be reached with the arrows from where focus starts, and Back
    /// presses the screen's back button, or does nothing where it has none.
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
                EXPECT_EQ(menu.reachable(), shown);
                const int scene = runtime->engine().activeScene().buildIndex();
                if (screen.closes != nullptr) {
                    ASSERT_NE(menu.shown(screen.closes), nullptr);
                }

                back();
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
        {"settings, audio", kGarage + "press SettingsButton\n", "settingsPage"},
        {"settings, controls", kGarage + "press SettingsButton\npress controlButton\n", "settingsPage"},
        {"settings, motion blur", kGarage + "press SettingsButton\npress motionBlurButton\n", "settingsPage"},
        // The gift opens its panel once a day's wait is over.
        {"daily reward", kGarage + "clock +86401\nload 1\npress TapToStart\npress giftButton\n", "dailyRewardPanel"},
        {"customisation", kGarage + "press Customize\n", "customizeMenu"},
        {"not enough credits", kGarage + "press Customize\npress ColorButton1\npress buyButton\n", "OfferWindow"},
        {"not enough coins", kGarage + "press NextCar\npress Buy\n", "Shop"},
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

TEST_F(MenuKeysTest, RaceScreensBeforeTheStartHaveNoBackAndThePauseScreenResumes) {
    checkScreens({
        {"motion blur introduction", kRace},
        {"objective pop-up", kPopUp},
        {"pause screen", kPopUp + "press CloseButton\nuntil GameManager.enableControlPanel active 8\npress PauseButton\n",
         "PauseScreen"},
    });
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
