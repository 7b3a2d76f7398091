#include <gtest/gtest.h>

#include <cmath>

#include <fmt/format.h>

#include "UiFixture.h"
#include "platform/render/Screen.h"

namespace ds::test {
namespace {

// The canvas keeps its 1280×720 layout and scales it to the window: ratio of widths and ratio
// of heights blended half and half (in log space), so aspect changes scale by the geometric mean.
TEST_F(UiFixture, RectanglesScaleWithTheWindow) {
    SceneObject& root = canvas();
    // A 200×100 box, 100 right of the centre.
    SceneObject& box = engine.createObject("box", &root);
    auto& boxRect = box.addComponent<RectTransform>();
    boxRect.anchoredPosition = {100, 0};
    boxRect.sizeDelta = {200, 100};
    // A panel stretched over the canvas less a 10-unit margin, and a 50×50 badge in its top-right
    // corner, 5 units in.
    SceneObject& panel = engine.createObject("panel", &root);
    auto& panelRect = panel.addComponent<RectTransform>();
    panelRect.anchorMin = {0, 0};
    panelRect.anchorMax = {1, 1};
    panelRect.sizeDelta = {-20, -20};
    SceneObject& holder = engine.createObject("holder", &panel);  // no rect: passes the panel's on
    auto& badgeRect = engine.createObject("badge", &holder).addComponent<RectTransform>();
    badgeRect.anchorMin = badgeRect.anchorMax = badgeRect.pivot = {1, 1};
    badgeRect.anchoredPosition = {-5, -5};
    badgeRect.sizeDelta = {50, 50};

    const struct {
        Vec2 screen;
        float scale;
    } rows[] = {
        {{1280, 720}, 1.0f},
        {{2560, 1440}, 2.0f},
        {{640, 360}, 0.5f},
        {{1280, 1440}, std::sqrt(2.0f)},  // twice as tall
        {{2560, 720}, std::sqrt(2.0f)},   // twice as wide
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(fmt::format("{}x{}", row.screen.x, row.screen.y));
        const float s = row.scale;
        EXPECT_FLOAT_EQ(root.getComponent<Canvas>()->scaleFactor(row.screen), s);
        const auto expectRect = [](const UiRect& actual, Vec2 min, Vec2 size) {
            EXPECT_NEAR(actual.min.x, min.x, 1e-3f);
            EXPECT_NEAR(actual.min.y, min.y, 1e-3f);
            EXPECT_NEAR(actual.size.x, size.x, 1e-3f);
            EXPECT_NEAR(actual.size.y, size.y, 1e-3f);
        };
        expectRect(root.getComponent<RectTransform>()->screenRect(row.screen), {0, 0}, row.screen);
        expectRect(boxRect.screenRect(row.screen), row.screen * 0.5f + Vec2(0, -50) * s, Vec2(200, 100) * s);
        expectRect(panelRect.screenRect(row.screen), Vec2(10) * s, row.screen - Vec2(20) * s);
        expectRect(badgeRect.screenRect(row.screen), row.screen - Vec2(10 + 5 + 50) * s, Vec2(50) * s);
    }
}

TEST(RectTransformTest, PivotPlacesTheRectangleAroundTheAnchoredPoint) {
    const UiRect parent{{100, 100}, {400, 200}};
    const struct {
        Vec2 pivot;
        Vec2 expectedMin;
    } rows[] = {
        {{0.5f, 0.5f}, {300 - 20 + 10, 200 - 10 + 5}},
        {{0, 0}, {300 + 10, 200 + 5}},
        {{1, 1}, {300 - 40 + 10, 200 - 20 + 5}},
    };
    Engine engine;
    auto& rect = engine.createObject("r").addComponent<RectTransform>();
    rect.sizeDelta = {40, 20};
    rect.anchoredPosition = {10, 5};
    for (const auto& row : rows) {
        rect.pivot = row.pivot;
        const UiRect r = rect.rectIn(parent);
        EXPECT_EQ(r.min, row.expectedMin);
        EXPECT_EQ(r.size, Vec2(40, 20));
    }
}

// Short-side scaling keeps elements one size on every shape; a corner element stays in its corner
// inside the safe area; an upright screen takes the PortraitRect instead.
TEST_F(UiFixture, ShortSideScalingSafeAreaAndPortraitPlaceACornerControl) {
    SceneObject& root = canvas();
    root.getComponent<Canvas>()->screenMatchMode = ScreenMatch::ShortSide;
    // 100×100, 20 units in from the bottom-right corner, inside the safe area.
    SceneObject& button = engine.createObject("button", &root);
    auto& rect = button.addComponent<RectTransform>();
    rect.anchorMin = rect.anchorMax = rect.pivot = {1, 0};
    rect.anchoredPosition = {-20, 20};
    rect.sizeDelta = {100, 100};
    rect.insideSafeArea = true;
    // Upright: centred at the bottom, 40 up.
    auto& upright = button.addComponent<PortraitRect>();
    upright.anchorMin = upright.anchorMax = upright.pivot = {0.5f, 0};
    upright.anchoredPosition = {0, 40};
    upright.sizeDelta = {120, 120};
    // A backdrop that ignores the safe area, with a child that asks for it: inset once only.
    SceneObject& backdrop = engine.createObject("backdrop", &root);
    auto& backdropRect = backdrop.addComponent<RectTransform>();
    backdropRect.anchorMin = {0, 0};
    backdropRect.anchorMax = {1, 1};
    backdropRect.sizeDelta = {0, 0};
    backdropRect.insideSafeArea = true;
    auto& nested = engine.createObject("nested", &backdrop).addComponent<RectTransform>();
    nested.anchorMin = {0, 0};
    nested.anchorMax = {1, 1};
    nested.sizeDelta = {0, 0};
    nested.insideSafeArea = true;

    const struct {
        Vec2 screen;
        SafeInsets insets;
        UiRect expected;  // the button, window pixels
    } rows[] = {
        {{1280, 720}, {}, {{1160, 20}, {100, 100}}},
        {{1920, 1080}, {}, {{1740, 30}, {150, 150}}},
        {{2400, 1080}, {44, 0, 44, 0}, {{2400 - 44 - 30 - 150, 30}, {150, 150}}},
        {{720, 1280}, {0, 44, 0, 44}, {{300, 44 + 40}, {120, 120}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(fmt::format("{}x{}", row.screen.x, row.screen.y));
        Screen::setSafeInsets(row.insets);
        const UiRect r = rect.screenRect(row.screen);
        EXPECT_NEAR(r.min.x, row.expected.min.x, 1e-3f);
        EXPECT_NEAR(r.min.y, row.expected.min.y, 1e-3f);
        EXPECT_NEAR(r.size.x, row.expected.size.x, 1e-3f);
        EXPECT_NEAR(r.size.y, row.expected.size.y, 1e-3f);
        const UiRect inner = nested.screenRect(row.screen);
        EXPECT_NEAR(inner.min.x, row.insets.left, 1e-3f);
        EXPECT_NEAR(inner.max().x, row.screen.x - row.insets.right, 1e-3f);
        EXPECT_NEAR(inner.max().y, row.screen.y - row.insets.top, 1e-3f);
    }
    Screen::setSafeInsets({});
}

}  // namespace
}  // namespace ds::test
