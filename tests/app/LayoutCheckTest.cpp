#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "LayoutCheck.h"
#include "app/window/ScreenshotCommand.h"
#include "platform/core/DeviceClock.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Screen.h"
#include "platform/render/gl/GameWindow.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/PngFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiSystem.h"
#include "race/GameManager.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scenes/SceneStyle.h"
#include "scenes/UiKit.h"
#include <fmt/ranges.h>

// The interface checked the way a player sees it: every scene and every panel the game can show,
// at four screen shapes with test safe-area insets (a phone's notch and rounded corners), drawn
// off-screen and checked for overlaps, covered controls, clipped texts, the safe area and the
// contrast of every text (LayoutCheck). One engine per scene serves all four shapes.

namespace app::test {
namespace {

struct Shape {
    const char* name;
    int width;
    int height;
    ds::SafeInsets insets;
    float dpi;  ///< pixel density: a thumb-sized control is larger in pixels on a dense screen
};

// Insets on the long sides' ends: left and right in landscape, top and bottom in portrait.
constexpr Shape kShapes[] = {
    {"1280x720", 1280, 720, {44, 0, 44, 0}, 160.0f},
    {"1920x1080", 1920, 1080, {44, 0, 44, 0}, 320.0f},
    {"2400x1080", 2400, 1080, {44, 0, 44, 0}, 400.0f},
    {"720x1280", 720, 1280, {0, 44, 0, 44}, 320.0f},
};

RuntimeOptions runtimeOptions() {
    RuntimeOptions options;  // a fresh store in memory
    options.dataDir = DUNESTRIKE_DATA_DIR;
    return options;
}

/// One scene brought up off-screen, worked by pressing its buttons, checked at every shape.
class Checked {
public:
    Checked(std::string scene, double seconds = 0.5) : m_scene(std::move(scene)) {
        ScreenshotOptions options;
        options.scene = m_scene;
        options.seconds = seconds;
        // The off-screen surface keeps the size it opened with: large enough for every shape.
        options.size = "2400x1280";
        auto prepared = prepareScreenshot(runtimeOptions(), options);
        if (!prepared.ok()) {
            ADD_FAILURE() << m_scene << ": " << prepared.error().message;
            return;
        }
        m_session = std::move(prepared.value());
    }
    ~Checked() {
        ds::Screen::setSafeInsets({});
        ds::Screen::setDpi(ds::Screen::kDefaultDpi);
    }

    bool ready() const { return m_session.runtime != nullptr; }
    GameRuntime& runtime() { return *m_session.runtime; }
    ds::Engine& engine() { return m_session.runtime->engine(); }

    void frames(int count) {
        for (int i = 0; i < count; ++i) runtime().runFrame();
    }
    void seconds(double s) { frames(static_cast<int>(s * 60.0)); }

    /// Presses the shown button on the active object `name`, then lets a few frames run.
    bool press(const std::string& name) {
        ds::SceneObject* object = engine().findActiveObject(name);
        auto* button = object != nullptr ? object->getComponent<ds::Button>() : nullptr;
        if (button == nullptr || !button->isInteractable()) {
            ADD_FAILURE() << m_scene << ": no button " << name << " to press";
            return false;
        }
        runtime().ui().queueClick(*button);
        frames(3);
        return true;
    }

    void type(const std::string& field, const std::string& text) {
        ds::SceneObject* object = engine().findActiveObject(field);
        auto* input = object != nullptr ? object->getComponent<ds::InputField>() : nullptr;
        ASSERT_NE(input, nullptr) << field;
        input->typeText(text);
        frames(1);
    }

    void show(const std::string& name, bool shown = true) {
        ds::SceneObject* object = engine().activeScene().find(name);
        ASSERT_NE(object, nullptr) << name;
        object->setActive(shown);
        frames(1);
    }

    /// Draws the state at every shape and checks it; every problem becomes a failure that names
    /// the scene, the state, the shape and the elements.
    /// `modal`: the state shows a pause or end screen, which nothing may lie under.
    void check(const std::string& state, bool modal = false) {
        for (const Shape& shape : kShapes) {
            for (const std::string& problem : problemsAt(shape, state, modal)) {
                ADD_FAILURE() << fmt::format("scene {}, {}, {}: {}", m_scene, state, shape.name, problem);
            }
        }
    }

    /// The problems of the state drawn at one shape.
    std::vector<std::string> problemsAt(const Shape& shape, const std::string& state, bool modal = false) {
        std::vector<std::string> problems;
        if (!ready()) return problems;
        ds::GameWindow& window = *m_session.window;
        {
            // The off-screen surface keeps its size: the frame is laid out and drawn in its corner.
            window.renderer().setViewportSize(shape.width, shape.height);
            ds::Screen::setSize(shape.width, shape.height);
            runtime().ui().setScreenSize(ds::Vec2(static_cast<float>(shape.width), static_cast<float>(shape.height)));
            ds::Screen::setSafeInsets(shape.insets);
            ds::Screen::setDpi(shape.dpi);
            window.renderer().setDrawing(true);
            runtime().runFrame();
            window.renderer().setDrawing(false);
            const std::vector<std::uint8_t> pixels = window.renderer().readPixels();
            const Frame frame{window.renderer().viewportWidth(), window.renderer().viewportHeight(), &pixels};
            EXPECT_EQ(frame.width, shape.width) << "the off-screen window did not take the size";
            // For a look at what was checked: LAYOUT_CHECK_PICTURES=/some/folder keeps each frame.
            if (const char* folder = std::getenv("LAYOUT_CHECK_PICTURES")) {
                std::string file = fmt::format("{}/{}-{}-{}.png", folder, m_scene, state, shape.name);
                std::replace(file.begin() + static_cast<std::ptrdiff_t>(std::strlen(folder)) + 1, file.end(), ' ', '_');
                (void)ds::writePng(file, frame.width, frame.height, pixels);
            }
            // Every control shown, menus and driving controls alike, takes a thumb.
            problems = checkLayout(engine(), runtime().ui(), window.renderer().font(), window.renderer().sprites(), frame,
                                   ds::Screen::pixelsForMillimetres(scenes::kThumbMillimetres), modal);
        }
        return problems;
    }

private:
    std::string m_scene;
    ScreenshotSession m_session;
};

TEST(LayoutCheckTest, LoadingShopAndComingSoonPages) {
    for (const char* scene : {"0", "Shop", "5"}) {
        Checked page(scene, 0.3);
        page.check("page");
    }
}

TEST(LayoutCheckTest, MenuTitleNameAndMainPageWithTheDailyReward) {
    Checked menu("1");
    menu.check("title page");
    ASSERT_TRUE(menu.press("TapToStart"));
    menu.check("name page");
    menu.type("inputField", "Dune Rider");
    ASSERT_TRUE(menu.press("ButtonSaveName"));
    menu.check("main page, reward counting");
    // A day later the gift is due. The countdown only looks again when the menu starts (back
    // from a race, or the game opened anew), so the menu is opened again.
    menu.engine().clock().moveForward(25.0 * 3600.0);
    menu.seconds(1.5);
    ASSERT_TRUE(menu.engine().loadScene(1));
    menu.seconds(0.5);
    if (menu.engine().findActiveObject("TapToStart") != nullptr) {
        ASSERT_TRUE(menu.press("TapToStart"));
    }
    EXPECT_NE(menu.engine().findActiveObject("RewardButton"), nullptr) << "the collect control shows";
    ds::SceneObject* timer = menu.engine().findActiveObject("txt_timer");
    ASSERT_NE(timer, nullptr);
    ASSERT_NE(timer->getComponent<ds::Text>(), nullptr);
    EXPECT_EQ(timer->getComponent<ds::Text>()->text, "Collect Reward!!");
    menu.check("main page, reward due");
    menu.show("Canvas/dailyRewardPanel");
    menu.check("gift information");
    ASSERT_TRUE(menu.press("CloseReward"));
    ASSERT_TRUE(menu.press("NextCar"));
    menu.check("a locked car");
    ASSERT_TRUE(menu.press("Buy"));
    menu.check("not enough coins");
}

TEST(LayoutCheckTest, MenuSettingsPages) {
    Checked menu("1");
    ASSERT_TRUE(menu.press("TapToStart"));
    menu.type("inputField", "Dune Rider");
    ASSERT_TRUE(menu.press("ButtonSaveName"));
    ASSERT_TRUE(menu.press("SettingsButton"));
    menu.check("settings, audio");
    ASSERT_TRUE(menu.press("controlButton"));
    menu.check("settings, controls");
    ASSERT_TRUE(menu.press("motionBlurButton"));
    menu.check("settings, motion blur");
}

TEST(LayoutCheckTest, GarageCustomisationPanelsAndTheOffer) {
    Checked menu("1");
    ASSERT_TRUE(menu.press("TapToStart"));
    menu.type("inputField", "Dune Rider");
    ASSERT_TRUE(menu.press("ButtonSaveName"));
    ASSERT_TRUE(menu.press("Customize"));
    menu.check("customise, paint");
    for (const char* tab : {"rimsButton", "textureButton", "spoilersButton", "lightsButton"}) {
        ASSERT_TRUE(menu.press(tab));
        menu.check(fmt::format("customise, {}", tab));
    }
    menu.show("Canvas/OfferWindow");
    menu.check("offer window");
}

TEST(LayoutCheckTest, MapAndTrackChoiceWithLocks) {
    Checked menu("1");
    ASSERT_TRUE(menu.press("TapToStart"));
    menu.type("inputField", "Dune Rider");
    ASSERT_TRUE(menu.press("ButtonSaveName"));
    ASSERT_TRUE(menu.press("raceButton"));
    menu.check("map choice, none chosen");
    ASSERT_TRUE(menu.press("Map0"));
    menu.check("map choice, forest chosen");
    ASSERT_TRUE(menu.press("themeNextButton"));
    menu.check("track choice");
    ASSERT_TRUE(menu.press("Track0"));
    menu.check("track choice, first track chosen");
}

TEST(LayoutCheckTest, GaragesLoadingCoverInTheMapsColour) {
    Checked menu("1");
    ASSERT_TRUE(menu.press("TapToStart"));
    menu.type("inputField", "Dune Rider");
    ASSERT_TRUE(menu.press("ButtonSaveName"));
    // The cover while the next scene loads takes the chosen map's page colour, not plain black.
    menu.show("Canvas/Loading");
    const ds::Color cover = menu.engine().findActiveObject("Loading")->getComponent<ds::Image>()->color;
    EXPECT_NEAR(cover.g, scenes::MapColours::backdrop(menu.engine(), 0).g, 1e-4f);
    EXPECT_GT(cover.g, 0.1f);
    menu.check("loading cover");
}

/// A race from its start through the middle to the pause screen, then its end screen.
void checkRace(const std::string& scene) {
    {
        Checked race(scene, 0.1);
        race.check("countdown");
        race.seconds(4.0);
        race.check("start");
        race.seconds(8.0);
        ASSERT_NE(race.engine().findActiveObject("ThrottleButton"), nullptr);
        race.check("mid-race");
        ASSERT_TRUE(race.press("PauseButton"));
        race.check("paused", true);
        ASSERT_TRUE(race.press("ResumeButton"));
        race.engine().findObjectOfType<game::GameManager>()->ShowLevelCompleted();
        race.seconds(1.0);  // the end screen shows after a short delay
        race.check("complete", true);
    }
    Checked failed(scene, 4.0);
    failed.engine().findObjectOfType<game::GameManager>()->ShowLevelFailed();
    failed.seconds(1.0);
    failed.check("failed", true);
}

TEST(LayoutCheckTest, ForestRace) { checkRace("2"); }
TEST(LayoutCheckTest, DesertRace) { checkRace("3"); }
TEST(LayoutCheckTest, SnowRace) { checkRace("4"); }

// The check itself: the title page with a fault of each kind planted on it, each named.
TEST(LayoutCheckTest, EachKindOfFaultIsFoundAndNamed) {
    Checked menu("1");
    ASSERT_TRUE(menu.ready());
    ds::SceneObject& title = *menu.engine().activeScene().find("Canvas/titlePage");
    // A second button half over the start button; a long caption in a small box; grey on grey;
    // a control in the notch's corner; a button too small for a thumb.
    scenes::UiKit::button(title, "Intruder", "X", {700.0f, 64.0f}, {200.0f, 60.0f});
    scenes::UiKit::label(title, "Squeezed", "A CAPTION FAR TOO LONG", {640.0f, 400.0f}, {120.0f, 30.0f}, 24);
    ds::Text& grey = scenes::UiKit::label(title, "Faint", "FAINT", {300.0f, 400.0f}, {200.0f, 40.0f}, 28);
    grey.color = {0.25f, 0.25f, 0.3f, 1.0f};
    grey.outlineColor = {0.0f, 0.0f, 0.0f, 0.0f};
    scenes::UiKit::button(title, "Cornered", "Y", {20.0f, 700.0f}, {60.0f, 60.0f})
        .object().getComponent<ds::RectTransform>()->insideSafeArea = false;
    scenes::UiKit::button(title, "Tiny", "Z", {1000.0f, 400.0f}, {90.0f, 36.0f})
        .object().getComponent<ds::RectTransform>()->minimumMillimetres = 0.0f;
    menu.frames(1);
    const std::vector<std::string> problems = menu.problemsAt(kShapes[0], "planted");
    const auto found = [&](const std::string& a, const std::string& b) {
        return std::any_of(problems.begin(), problems.end(), [&](const std::string& p) {
            return p.find(a) != std::string::npos && p.find(b) != std::string::npos;
        });
    };
    EXPECT_TRUE(found("overlap: ", "Intruder")) << fmt::format("{}", fmt::join(problems, "\n"));
    EXPECT_TRUE(found("covered: ", "TapToStart")) << fmt::format("{}", fmt::join(problems, "\n"));
    EXPECT_TRUE(found("does not fit: ", "Squeezed")) << fmt::format("{}", fmt::join(problems, "\n"));
    EXPECT_TRUE(found("contrast ", "Faint")) << fmt::format("{}", fmt::join(problems, "\n"));
    EXPECT_TRUE(found("outside the safe area", "Cornered")) << fmt::format("{}", fmt::join(problems, "\n"));
    EXPECT_TRUE(found("under a thumb: ", "Tiny")) << fmt::format("{}", fmt::join(problems, "\n"));
    EXPECT_FALSE(found("under a thumb: ", "Cornered")) << "60 px is a thumb at 160 dpi";
    EXPECT_FALSE(found("Title", "DUNESTRIKE")) << "the untouched title is fine";
}

}  // namespace
}  // namespace app::test
