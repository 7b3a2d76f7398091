/*
 * Builds small UI trees without a window, lets the painter turn them into a list of triangles and
 * measures that list: bounds, area, atlas coordinates, atlas page and colour. Where pressing
 * matters, the UI system is asked about the same points, so drawing and hit testing are held to
 * one geometry. Tests usually alter an element and paint again, and each paint replaces the
 * vertices of the one before. Positions are framebuffer pixels with y up. Two tests need no scene
 * and check the texel density function and the atlas's search for covered texels directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/InterfaceSprites.h"
#include "platform/render/gl/GameWindow.h"
#include "platform/render/gl/UiPainter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiGeometry.h"
#include "platform/ui/UiSystem.h"

namespace ds::test {
namespace {

// The painter makes triangles without GL: these tests read them directly.
struct PainterFixture : testing::Test {
    // Loaded on first use and kept for the whole run, because the fixture itself is rebuilt for
    // every test.
    static const FontAtlas& font() {
        static const FontAtlas atlas = FontAtlas::load(kInterfaceFontPath);
        return atlas;
    }
    // Shared in the same way, so the frames that tests look up come from the atlas the painter is
    // given.
    static const SpriteAtlas& sprites() {
        static const SpriteAtlas atlas = InterfaceSprites::build();
        return atlas;
    }

    // The order of these members matters: ui is built from input, so input must come first, and
    // engine is destroyed last, after the systems registered with it.
    Engine engine;
    Input input;
    UiSystem ui{input};
    UiPainter painter{font(), sprites()};
    // One buffer for all paints. paint() returns a reference to it, so anything needed from an
    // earlier paint has to be measured before the next.
    std::vector<UiVertex> out;

    PainterFixture() {
        engine.addSystem(input);
        engine.addSystem(ui);
    }

    // The default reference equals paint()'s default screen, so one canvas unit is one pixel and
    // expected positions can be read straight off the layout. On a 2560x1440 screen every unit
    // becomes two pixels.
    SceneObject& canvas(Vec2 reference = {1280.0f, 720.0f}) {
        SceneObject& o = engine.createObject("Canvas");
        o.addComponent<Canvas>().referenceResolution = reference;
        o.addComponent<RectTransform>();
        return o;
    }
    /// An element placed by its pivot from the parent's bottom-left corner, canvas units.
    SceneObject& element(SceneObject& parent, Vec2 at, Vec2 size, Vec2 pivot = Vec2(0.5f)) {
        SceneObject& o = engine.createObject("Element", &parent);
        auto& rect = o.addComponent<RectTransform>();
        // With both anchors on one point, sizeDelta is the element's full size. Placed at (200,
        // 200) with size (200, 200) and a centred pivot, it covers 100 to 300 on both axes.
        rect.anchorMin = rect.anchorMax = Vec2(0.0f);
        rect.pivot = pivot;
        rect.anchoredPosition = at;
        rect.sizeDelta = size;
        return o;
    }
    const std::vector<UiVertex>& paint(Vec2 screen = {1280.0f, 720.0f}) {
        painter.paint(engine, screen, out);
        return out;
    }
};

// The first vertex replaces both starting values. An empty list leaves them crossed and gives a
// size of -2e9, so check that something was drawn before relying on the result.
UiRect boundsOf(const std::vector<UiVertex>& vertices) {
    Vec2 low(1e9f), high(-1e9f);
    for (const UiVertex& v : vertices) {
        low = glm::min(low, v.position);
        high = glm::max(high, v.position);
    }
    return UiRect{low, high - low};
}

// Adds half the cross product of two sides for each triangle; (0,0), (200,0), (0,200) gives 20000.
// The absolute value makes winding irrelevant, but overlapping triangles count twice. Writing i +
// 2 < size keeps the unsigned arithmetic from wrapping on an empty list.
float areaOf(const std::vector<UiVertex>& vertices) {
    float area = 0.0f;
    for (std::size_t i = 0; i + 2 < vertices.size(); i += 3) {
        const Vec2 a = vertices[i + 1].position - vertices[i].position, b = vertices[i + 2].position - vertices[i].position;
        area += std::abs(a.x * b.y - a.y * b.x) * 0.5f;
    }
    return area;
}

TEST(UiTexelsPerPixelTest, FollowsTheScreensAxesTurnedOrNot) {
    const Vec2 atlas(256.0f, 128.0f);
    // A triangle from (0,0) along x and y, given the texel offsets of its two far corners.
    const auto texels = [&atlas](Vec2 alongX, Vec2 alongY, Vec2 texX, Vec2 texY) {
        UiVertex a, b, c;
        a.position = Vec2(100.0f, 50.0f);
        b.position = a.position + alongX;
        c.position = a.position + alongY;
        a.uv = Vec2(0.25f, 0.5f);
        // Texel offsets become atlas coordinates by dividing each axis by its own size: 40 texels
        // across are 40 / 256, while 30 down are 30 / 128.
        b.uv = a.uv + texX / atlas;
        c.uv = a.uv + texY / atlas;
        return uiTexelsPerPixel(a, b, c, atlas);
    };
    // About 28.3, so that a side running (turn, turn) is 40 pixels long and carries its 40 texels
    // at one a pixel.
    const float turn = std::sqrt(0.5f) * 40.0f;
    // The expected value is texels divided by pixels on the denser axis. In the squeezed row x has
    // 40 / 20 = 2 and y has 30 / 60 = 0.5, so 2 counts. In the last row both sides lie along x,
    // the triangle has no area to divide by, and the answer must be 0.
    const struct {
        const char* name;
        Vec2 alongX, alongY, texX, texY;
        float expected;
    } rows[] = {
        {"one texel a pixel", {40, 0}, {0, 30}, {40, 0}, {0, 30}, 1.0f},
        {"magnified twice (the atlas's width and height count apart)", {80, 0}, {0, 60}, {40, 0}, {0, 30}, 0.5f},
        {"squeezed along x only: the larger axis counts", {20, 0}, {0, 60}, {40, 0}, {0, 30}, 2.0f},
        {"v running down the screen", {40, 0}, {0, 30}, {40, 0}, {0, -30}, 1.0f},
        {"turned 45 degrees at one texel a pixel", {turn, turn}, {-turn, turn}, {40, 0}, {0, 40}, 1.0f},
        {"no area", {40, 0}, {80, 0}, {40, 0}, {0, 30}, 0.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(texels(row.alongX, row.alongY, row.texX, row.texY), row.expected, 1e-4f);
    }
}

TEST_F(PainterFixture, AButtonsDrawnCentreHitsItAtEveryWindowSizeAndOnHiDpi) {
    const struct {
        const char* name;
        Vec2 framebuffer;
        float pointsPerPixel;  // window points per framebuffer pixel
    } sizes[] = {
        {"reference 1280x720", {1280, 720}, 1.0f},
        {"1920x1080", {1920, 1080}, 1.0f},
        {"800x600, taller than the reference", {800, 600}, 1.0f},
        {"2560x1080, much wider", {2560, 1080}, 1.0f},
        {"HiDPI: a 1280x720 window on a 2560x1440 framebuffer", {2560, 1440}, 0.5f},
    };
    SceneObject& root = canvas();
    // Anchored to the bottom-right corner, so both the canvas scale and its aspect matter.
    SceneObject& object = element(root, Vec2(-260.0f, 140.0f), Vec2(220.0f, 90.0f));
    auto& rect = *object.getComponent<RectTransform>();
    // At the reference size the centre is at (1280 - 260, 140) = (1020, 140).
    rect.anchorMin = rect.anchorMax = Vec2(1.0f, 0.0f);
    object.addComponent<Image>();
    Button& button = object.addComponent<Button>();
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.name);
        // The painter gets the screen size as an argument but the UI system keeps its own. Both
        // must be equal, or the hit test would use another layout than the drawing.
        ui.setScreenSize(size.framebuffer);
        const UiRect drawn = boundsOf(paint(size.framebuffer));
        ASSERT_GT(drawn.size.x, 0.0f);
        EXPECT_EQ(ui.selectableAt(engine, drawn.center()), &button);
        // Just outside the drawn edge misses.
        EXPECT_EQ(ui.selectableAt(engine, Vec2(drawn.max().x + 2.0f, drawn.center().y)), nullptr);

        // The listing for desktop tools gives the same box in window points, y down; a click at
        // its centre, converted back the way the window converts a mouse position, hits.
        const auto listed = listShownButtons(engine, size.framebuffer, size.pointsPerPixel);
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].path, "Canvas/Element");
        EXPECT_NEAR(listed[0].pixels.min.x, drawn.min.x, 0.01f);
        EXPECT_NEAR(listed[0].pixels.size.y, drawn.size.y, 0.01f);
        const Vec2 clickPoints = listed[0].windowPoints.center();
        // Undoes the listing's conversion. In the HiDPI row the centre (2040, 280) is listed at
        // (1020, 580) points, and 1020 / 0.5 = 2040 and 1440 - 580 / 0.5 = 280 lead back to it.
        const Vec2 clickPixels(clickPoints.x / size.pointsPerPixel, size.framebuffer.y - clickPoints.y / size.pointsPerPixel);
        EXPECT_EQ(ui.selectableAt(engine, clickPixels), &button);
    }
    // The listing holds only buttons that can be pressed at the moment.
    button.interactable = false;
    EXPECT_TRUE(listShownButtons(engine, {1280, 720}).empty());
}

TEST_F(PainterFixture, TurnedAndScaledElementsAreDrawnAndHitAlike) {
    SceneObject& root = canvas();
    // A needle turning about its base, like the speed gauge's.
    SceneObject& needle = element(root, Vec2(400.0f, 300.0f), Vec2(20.0f, 100.0f), Vec2(0.5f, 0.0f));
    needle.addComponent<Image>();
    Button& button = needle.addComponent<Button>();
    needle.transform().setLocalEulerAngles(Vec3(0.0f, 0.0f, 90.0f));  // counter-clockwise: it points left
    const UiRect drawn = boundsOf(paint());
    // Upright, the needle covers x 390 to 410 and y 300 to 400. A quarter turn about its base at
    // (400, 300) lays the length of 100 to the left and leaves 10 on either side of y 300.
    EXPECT_NEAR(drawn.min.x, 300.0f, 0.01f);
    EXPECT_NEAR(drawn.max().x, 400.0f, 0.01f);
    EXPECT_NEAR(drawn.min.y, 290.0f, 0.01f);
    EXPECT_NEAR(drawn.max().y, 310.0f, 0.01f);
    EXPECT_EQ(ui.selectableAt(engine, Vec2(320.0f, 300.0f)), &button);
    EXPECT_EQ(ui.selectableAt(engine, Vec2(400.0f, 380.0f)), nullptr);  // where it stood before the turn

    // Turned 45°, the box around it holds corners it does not cover: those miss.
    needle.transform().setLocalEulerAngles(Vec3(0.0f, 0.0f, 45.0f));
    const UiRect diagonal = boundsOf(paint());
    // This point is 35 * sqrt(2), about 49.5, from the base along the needle's axis, so roughly
    // halfway up its length.
    EXPECT_EQ(ui.selectableAt(engine, Vec2(400.0f, 300.0f) + Vec2(-35.0f, 35.0f)), &button);
    EXPECT_EQ(ui.selectableAt(engine, Vec2(diagonal.min.x + 2.0f, diagonal.min.y + 2.0f)), nullptr);

    // Scaled (a pulse beat) about its pivot, and a child follows its parent's scale.
    needle.transform().setLocalEulerAngles(Vec3(0.0f));
    needle.transform().setLocalScale(Vec3(2.0f));
    SceneObject& child = element(needle, Vec2(10.0f, 90.0f), Vec2(10.0f, 10.0f));
    child.addComponent<Image>().color = Color(0.0f, 1.0f, 0.0f, 1.0f);
    paint();
    // Two plain quads of six vertices. The parent is painted before its child, which is what lets
    // the list be split at 6.
    ASSERT_EQ(out.size(), 12u);
    const UiRect scaled = boundsOf({out.begin(), out.begin() + 6});
    EXPECT_NEAR(scaled.size.x, 40.0f, 0.01f);
    EXPECT_NEAR(scaled.size.y, 200.0f, 0.01f);
    EXPECT_NEAR(scaled.min.y, 300.0f, 0.01f);  // the base stays put
    const UiRect childDrawn = boundsOf({out.begin() + 6, out.end()});
    EXPECT_NEAR(childDrawn.size.x, 20.0f, 0.01f);
    // The child's centre is 90 units above the needle's bottom edge, and the parent's scale
    // doubles that distance: 300 + 180 = 480.
    EXPECT_NEAR(childDrawn.center().y, 300.0f + 2.0f * 90.0f, 0.01f);
    // Unscaled, the needle would end at y 400, so this point is hit only if the hit test applies
    // the scale too.
    EXPECT_EQ(ui.selectableAt(engine, Vec2(400.0f, 490.0f)), &button);
}

TEST_F(PainterFixture, FillsCoverTheirAmountFromTheirOriginWithMatchingAtlasCoordinates) {
    SceneObject& root = canvas();
    SceneObject& object = element(root, Vec2(200.0f, 200.0f), Vec2(200.0f, 200.0f));  // x and y 100..300
    Image& image = object.addComponent<Image>();
    image.sprite = "coin";
    image.imageType = ImageType::Filled;
    const SpriteFrame& coin = *sprites().find("coin");
    // What an origin number means depends on the method: 0 is the left edge for horizontal, the
    // bottom edge for radial 180 and the bottom-left corner for radial 90, while radial 360 starts
    // from the top with 2.
    const struct {
        const char* name;
        FillMethod method;
        int origin;
        bool clockwise;
        float amount;
        UiRect expectedBounds;
    } rows[] = {
        {"horizontal from the left", FillMethod::Horizontal, 0, true, 0.25f, {{100, 100}, {50, 200}}},
        {"horizontal from the right", FillMethod::Horizontal, 1, true, 0.25f, {{250, 100}, {50, 200}}},
        {"vertical from the top", FillMethod::Vertical, 1, true, 0.5f, {{100, 200}, {200, 100}}},
        {"radial 360 from the top, clockwise: the top-right quarter", FillMethod::Radial360, 2, true, 0.25f, {{200, 200}, {100, 100}}},
        {"radial 360 from the top, counter-clockwise: the top-left", FillMethod::Radial360, 2, false, 0.25f, {{100, 200}, {100, 100}}},
        {"radial 180 on the bottom edge, clockwise: the left half", FillMethod::Radial180, 0, true, 0.5f, {{100, 100}, {100, 200}}},
        {"radial 180 on the bottom edge, counter-clockwise: the right", FillMethod::Radial180, 0, false, 0.5f, {{200, 100}, {100, 200}}},
        {"radial 90 on the bottom-left corner, counter-clockwise", FillMethod::Radial90, 0, false, 0.5f, {{100, 100}, {200, 200}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        image.fillMethod = row.method;
        image.fillOrigin = row.origin;
        image.fillClockwise = row.clockwise;
        image.setFillAmount(row.amount);
        paint();
        ASSERT_FALSE(out.empty());
        // Bounds alone are not enough. In the radial 90 row a sweep of 45 degrees reaches the
        // opposite corner, so the bounds are the whole box and only the area of 20000 shows that
        // half is filled.
        EXPECT_NEAR(areaOf(out), row.amount * 200.0f * 200.0f, 40.0f);
        const UiRect bounds = boundsOf(out);
        EXPECT_NEAR(bounds.min.x, row.expectedBounds.min.x, 0.5f);
        EXPECT_NEAR(bounds.min.y, row.expectedBounds.min.y, 0.5f);
        EXPECT_NEAR(bounds.size.x, row.expectedBounds.size.x, 0.5f);
        EXPECT_NEAR(bounds.size.y, row.expectedBounds.size.y, 0.5f);
        // Each corner samples the sprite where it lies in the picture: no stretching of the part shown.
        for (const UiVertex& v : out) {
            // The vertex's place in the whole box, from 0 to 1. Atlas rows run downwards, so f.y =
            // 0 belongs to uvMax.y. A vertex at (150, 100) has f = (0.25, 0) and samples a quarter
            // of the way across the sprite's bottom edge.
            const Vec2 f = (v.position - Vec2(100.0f)) / 200.0f;
            EXPECT_NEAR(v.uv.x, coin.uvMin.x + (coin.uvMax.x - coin.uvMin.x) * f.x, 1e-5f);
            EXPECT_NEAR(v.uv.y, coin.uvMax.y + (coin.uvMin.y - coin.uvMax.y) * f.y, 1e-5f);
            EXPECT_EQ(v.page, static_cast<float>(UiPage::Sprites));
        }
    }
    // An empty fill must give no triangles at all, not ones without area.
    image.setFillAmount(0.0f);
    EXPECT_TRUE(paint().empty());
}

TEST_F(PainterFixture, SlicedPanelsKeepTheirCornersAndIconsTheirShape) {
    SceneObject& root = canvas();
    SceneObject& object = element(root, Vec2(300.0f, 200.0f), Vec2(400.0f, 100.0f));
    Image& image = object.addComponent<Image>();
    image.sprite = "panel";
    image.imageType = ImageType::Sliced;
    const SpriteFrame& panel = *sprites().find("panel");
    // At twice the reference size the 24-unit corners are 48 pixels.
    paint({2560.0f, 1440.0f});
    // Three by three patches with two triangles each. The first six vertices are a corner patch,
    // which is measured next.
    ASSERT_EQ(out.size(), 9u * 6u);
    const UiRect corner = boundsOf({out.begin(), out.begin() + 6});
    EXPECT_NEAR(corner.size.x, 2.0f * panel.border.x, 0.01f);
    EXPECT_NEAR(corner.size.y, 2.0f * panel.border.y, 0.01f);
    EXPECT_NEAR(boundsOf(out).size.x, 800.0f, 0.01f);

    // Too small for both corners: they shrink alike and the middle vanishes.
    object.getComponent<RectTransform>()->sizeDelta = Vec2(24.0f, 200.0f);
    paint();
    EXPECT_NEAR(boundsOf(out).size.x, 24.0f, 0.01f);
    EXPECT_EQ(out.size(), 6u * 6u);

    // An icon keeps its aspect in a wide box, centred.
    image.sprite = "coin";
    image.imageType = ImageType::Simple;
    image.preserveAspect = true;
    object.getComponent<RectTransform>()->sizeDelta = Vec2(200.0f, 100.0f);
    const UiRect icon = boundsOf(paint());
    const SpriteFrame& coin = *sprites().find("coin");
    // The box spans x 200 to 400, and the icon takes a square of 100 centred in it, from 250 to
    // 350. The drawn quad is smaller still, as it is cut to the fractions in coin.visible.
    EXPECT_NEAR(icon.size.x, 100.0f * (coin.visible.z - coin.visible.x), 0.01f);
    EXPECT_NEAR(icon.center().x, 250.0f + 100.0f * (coin.visible.x + coin.visible.z) * 0.5f, 0.01f);

    // A name the atlas lacks: a plain rectangle, and one warning however often it is drawn.
    const std::uint64_t mark = Log::mark();
    image.sprite = "no_such_picture";
    paint();
    paint();
    EXPECT_EQ(out.size(), 6u);
    // A plain rectangle samples the font's page, so it does not depend on any sprite.
    EXPECT_EQ(out[0].page, static_cast<float>(UiPage::Font));
    const auto lines = Log::linesSince(mark);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const Log::Line& l) { return l.text.find("no_such_picture") != std::string::npos; }),
              1);
}

TEST_F(PainterFixture, TextStaysInsideItsRectangleTurnedOrNot) {
    SceneObject& root = canvas();
    SceneObject& object = element(root, Vec2(300.0f, 200.0f), Vec2(120.0f, 40.0f));  // x 240..360, y 180..220
    Text& text = object.addComponent<Text>();
    text.fontSize = 30;
    text.alignment = TextAlignment::MiddleCenter;
    text.text = "A very long player name that cannot fit";
    paint();
    ASSERT_FALSE(out.empty());
    const UiRect drawn = boundsOf(out);
    EXPECT_GE(drawn.min.x, 240.0f - 1e-3f);
    EXPECT_LE(drawn.max().x, 360.0f + 1e-3f);
    EXPECT_GT(drawn.size.x, 115.0f);  // cut at the edges, not dropped

    // Turned a quarter, the clipped text turns with the rectangle.
    object.transform().setLocalEulerAngles(Vec3(0.0f, 0.0f, 90.0f));
    const UiRect turned = boundsOf(paint());
    // Turned about its centre (300, 200), the 120 by 40 rectangle covers x 280 to 320 and y 140 to
    // 260.
    EXPECT_GE(turned.min.y, 140.0f - 1e-3f);
    EXPECT_LE(turned.max().y, 260.0f + 1e-3f);
    EXPECT_GT(turned.size.y, 115.0f);
    EXPECT_GE(turned.min.x, 280.0f - 1e-3f);
    EXPECT_LE(turned.max().x, 320.0f + 1e-3f);

    // A character the font lacks is one box glyph, as wide as a letter; bad bytes are U+FFFD.
    object.transform().setLocalEulerAngles(Vec3(0.0f));
    text.text = "\xE6\xBC\xA2";  // a CJK ideograph
    paint();
    // The three bytes are one UTF-8 character, so exactly one quad is expected, not one for each
    // byte.
    ASSERT_EQ(out.size(), 6u);
    EXPECT_GT(boundsOf(out).size.x, 8.0f);
    // The literal is split because a hex escape takes in every hex digit that follows, and b is
    // one.
    text.text = "a\xFF" "b";
    EXPECT_EQ(paint().size(), 3u * 6u);
}

TEST_F(PainterFixture, ControlsShowTheirStateDimmedWhenOffAndRingedWhenFocused) {
    SceneObject& root = canvas();
    SceneObject& object = element(root, Vec2(300.0f, 200.0f), Vec2(300.0f, 60.0f));
    object.addComponent<Image>().color = Color(1.0f, 0.5f, 0.0f, 1.0f);
    InputField& field = object.addComponent<InputField>();
    field.setText("Driver");
    paint();
    const std::size_t unfocused = out.size();
    // The plate is painted before the text, so the first vertex carries the image's colour.
    EXPECT_EQ(out.front().color, Color(1.0f, 0.5f, 0.0f, 1.0f));
    EXPECT_EQ(unfocused, 6u + 6u * 6u);  // the plate and six letters

    ui.focus(field);
    paint();
    // A caret and the ring around the field, outside its rectangle.
    EXPECT_GT(out.size(), unfocused + 6u);
    const UiRect ring = boundsOf(out);
    // The margin is added on both sides of the field's width of 300.
    EXPECT_NEAR(ring.size.x, 300.0f + 2.0f * UiPainter::kFocusRingMargin, 0.01f);

    field.interactable = false;
    paint();
    // The tint multiplies the image's own colour channel by channel, so a control keeps its hue
    // when it is dimmed.
    EXPECT_EQ(out.front().color, Color(1.0f, 0.5f, 0.0f, 1.0f) * UiPainter::kDisabledTint);
}

// The alpha (0-255) of the atlas texel under a point of its coordinates.
int alphaAt(const SpriteAtlas& atlas, Vec2 uv) {
    // A coordinate of exactly 1 would land one column past the end; with a width of 256 the clamp
    // brings 256 back to 255.
    const int x = std::clamp(static_cast<int>(uv.x * static_cast<float>(atlas.width())), 0, atlas.width() - 1);
    const int y = std::clamp(static_cast<int>(uv.y * static_cast<float>(atlas.height())), 0, atlas.height() - 1);
    // Four bytes a texel, row after row, with alpha as the fourth. The index is computed in size_t
    // so that a large atlas cannot overflow an int.
    return atlas.pixels()[(static_cast<std::size_t>(y) * static_cast<std::size_t>(atlas.width()) + static_cast<std::size_t>(x)) * 4 + 3];
}

TEST_F(PainterFixture, AWholePictureIsDrawnOnlyWhereItHasCover) {
    const SpriteAtlas& atlas = sprites();
    SceneObject& root = canvas();
    SceneObject& object = element(root, Vec2(300.0f, 200.0f), Vec2(300.0f, 140.0f));
    Image& image = object.addComponent<Image>();
    for (const char* name : {"arrow", "pedal_gas", "coin"}) {
        SCOPED_TRACE(name);
        image.sprite = name;
        const SpriteFrame& frame = *atlas.find(name);
        const UiRect drawn = boundsOf(paint());
        EXPECT_LT(drawn.size.x * drawn.size.y, 300.0f * 140.0f + 0.5f);
        // Nothing outside the quad shows.
        const Vec2 size = frame.uvMax - frame.uvMin;
        for (int y = 0; y < static_cast<int>(frame.sizeTexels.y); ++y) {
            for (int x = 0; x < static_cast<int>(frame.sizeTexels.x); ++x) {
                // The texel's centre as a fraction of the picture with y up, to match
                // frame.visible. Rows count from the top, so row 0 of a picture 64 high gives 1 -
                // 0.5 / 64, about 0.992.
                const Vec2 f((static_cast<float>(x) + 0.5f) / frame.sizeTexels.x, 1.0f - (static_cast<float>(y) + 0.5f) / frame.sizeTexels.y);
                // visible holds left, bottom, right and top in x, y, z and w. Texels inside it may
                // have any alpha; those left over must be fully clear, or the cut would remove
                // part of the picture.
                if (f.x > frame.visible.x && f.x < frame.visible.z && f.y > frame.visible.y && f.y < frame.visible.w) continue;
                ASSERT_EQ(alphaAt(atlas, frame.uvMin + size * Vec2(f.x, 1.0f - f.y)), 0) << x << ", " << y;
            }
        }
        // The quad's atlas coordinates still map the whole box, so the picture does not stretch.
        const UiVertex& v = out[0];
        // The element is centred on (300, 200) with size 300 by 140, so its box starts at (150,
        // 130). The vertex is measured against the whole box, not against the smaller quad.
        const Vec2 at = (v.position - Vec2(150.0f, 130.0f)) / Vec2(300.0f, 140.0f);
        EXPECT_NEAR(v.uv.x, frame.uvMin.x + size.x * at.x, 1e-5f);
        EXPECT_NEAR(v.uv.y, frame.uvMax.y - size.y * at.y, 1e-5f);
    }
}

TEST(SpriteAtlasCover, FindsTheCoveredPartGrownByTheFiltersReach) {
    SpriteAtlas atlas(256, 256);
    // Cover only in the top-right quarter (texel centres from the bottom-left, y up).
    ASSERT_TRUE(atlas.add("corner", 64, 64, Vec4(0.0f), [](Vec2 p) { return Color(1.0f, 1.0f, 1.0f, p.x > 40.0f && p.y > 48.0f ? 1.0f : 0.0f); }));
    ASSERT_TRUE(atlas.add("full", 32, 32, Vec4(0.0f), [](Vec2) { return Color(1.0f); }));
    ASSERT_TRUE(atlas.add("clear", 32, 32, Vec4(0.0f), [](Vec2) { return Color(1.0f, 1.0f, 1.0f, 0.0f); }));
    const SpriteFrame& corner = *atlas.find("corner");
    const float reach = 8.0f / 64.0f;  // two clean mip levels' texels, as fractions
    // Cover starts at 40 / 64 = 0.625 across and 48 / 64 = 0.75 up. Taking off the reach of 0.125
    // gives 0.5 and 0.625.
    EXPECT_NEAR(corner.visible.x, 40.0f / 64.0f - reach, 1e-6f);
    EXPECT_NEAR(corner.visible.y, 48.0f / 64.0f - reach, 1e-6f);
    // The cover already touches the right and top edges, so growing it must stop at 1 and not
    // reach into neighbouring sprites.
    EXPECT_EQ(corner.visible.z, 1.0f);
    EXPECT_EQ(corner.visible.w, 1.0f);
    EXPECT_EQ(atlas.find("full")->visible, Vec4(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(atlas.find("clear")->visible, Vec4(0.0f, 0.0f, 1.0f, 1.0f));  // nothing shows: left whole
}

}  // namespace
}  // namespace ds::test
