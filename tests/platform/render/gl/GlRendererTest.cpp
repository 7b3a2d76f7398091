/*
 * Draws small scenes and canvases in a window and judges the result by its pixels. A test opens a
 * window, builds objects in the shared engine, runs a frame and passes the pixels that were read
 * back to boxWhere, which gives the bounds and count of those matching a colour test. Expected
 * positions are y-up while the pixel rows come top first, so a lookup of a single pixel has to
 * flip y. The two atlas tests at the end need no window: they check UTF-8 decoding and the texture
 * coordinates straight on FontAtlas.
 */
#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <type_traits>

#include "DisplayFixture.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/gl/FontAtlas.h"
#include "platform/render/gl/GlName.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace ds::test {
namespace {

// Copying is refused at compile time, so a second GlBuffer for the same GL name cannot arise by an
// accidental copy.
static_assert(!std::is_copy_constructible_v<GlBuffer> && !std::is_copy_assignable_v<GlBuffer>);
// With moves that cannot throw, a std::vector of these keeps its strong exception guarantee when
// it grows and relocates them.
static_assert(std::is_nothrow_move_constructible_v<GlBuffer> && std::is_nothrow_move_assignable_v<GlBuffer>);
static_assert(std::is_nothrow_move_constructible_v<GlTexture> && std::is_nothrow_move_constructible_v<GlProgramName>);

// Both bounds are inclusive. The starting values are inverted, so the first matching pixel
// replaces all four; a box that is still empty has a meaningless centre and passes some one-sided
// checks, which is why callers look at empty() or count first.
struct Box {
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;  // pixels, y up
    long count = 0;
    bool empty() const { return count == 0; }
    Vec2 center() const {
        // The +1 is there because a pixel covers the span from its index to the next: minX 10 and
        // maxX 19 cover 10 to 20, whose centre is 15, not 14.5.
        return Vec2(static_cast<float>(minX + maxX + 1) * 0.5f, static_cast<float>(minY + maxY + 1) * 0.5f);
    }
};

/// The pixels for which `match` holds, as a bounding box in y-up window pixels.
template <class Match>
Box boxWhere(const std::vector<std::uint8_t>& rgba, int width, int height, Match match) {
    Box box;
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) {
            // Four bytes a pixel, with the index computed in size_t. The buffer must hold width ×
            // height × 4 bytes, since nothing here checks it.
            const std::uint8_t* p = &rgba[(static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                                           static_cast<std::size_t>(x)) * 4];
            if (!match(p)) continue;
            // Row 0 is the top of the window, so at a height of 240 it becomes y 239 and the last
            // row becomes y 0.
            const int y = height - 1 - row;
            box.minX = std::min(box.minX, x);
            box.maxX = std::max(box.maxX, x);
            box.minY = std::min(box.minY, y);
            box.maxY = std::max(box.maxY, y);
            ++box.count;
        }
    }
    return box;
}

// Green and blue must be low as well as red high, so white does not count as red. The slack lets
// slightly blended pixels through but drops an edge pixel that is half background.
bool isRed(const std::uint8_t* p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; }

struct SceneRenderTest : DisplayFixture {};

TEST_F(SceneRenderTest, ObjectsLandOnTheSideOfTheImageTheyAreOnInTheCamerasView) {
    open(320, 240);
    SceneObject& cameraObject = engine.createObject("Camera");
    cameraObject.addComponent<Camera>();
    // The camera turned to face +x: its right is then -z, so directions are in its view, not the world's.
    cameraObject.transform().setEulerAngles(Vec3(0.0f, 90.0f, 0.0f));
    SceneObject& box = engine.createObject("Box");
    box.addComponent<BoxCollider>();

    // Each row places the box relative to the camera and names the half of the image it has to
    // land in. Between them the rows change each axis on its own, so a mirrored axis cannot hide
    // behind the other.
    const struct {
        const char* name;
        Vec3 inView;  // right, up, forward of the camera
        bool right;
        bool top;
    } rows[] = {
        {"right and up", Vec3(3.0f, 2.0f, 12.0f), true, true},
        {"left and down", Vec3(-3.0f, -2.0f, 12.0f), false, false},
        {"right and down", Vec3(3.0f, -2.0f, 12.0f), true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Transform& view = cameraObject.transform();
        // Turns the in-view offset into a world position using the camera's own axes. With right
        // at -z, up at +y and forward at +x, the first row (3, 2, 12) becomes the world point (12,
        // 2, -3).
        box.transform().setPosition(view.right() * row.inView.x + view.up() * row.inView.y + view.forward() * row.inView.z);
        frame();
        // Anything darker than the sky is the box.
        const Box drawn = boxWhere(pixels(), width(), height(), [](const std::uint8_t* p) { return p[2] < 150; });
        // Stops here when nothing was drawn, because the centre of an empty box would still
        // compare as right of and above the middle.
        ASSERT_FALSE(drawn.empty());
        // Comparing two bools lets one line check both sides: at a width of 320 the centre must be
        // past 160 exactly when the row says right.
        EXPECT_EQ(drawn.center().x > static_cast<float>(width()) * 0.5f, row.right);
        EXPECT_EQ(drawn.center().y > static_cast<float>(height()) * 0.5f, row.top);
    }
}

TEST_F(SceneRenderTest, LayersOutsideTheCullingMaskAndTriggersAreNotDrawn) {
    open(160, 120);
    // Clears bit 5 alone, so the camera still sees the other layers, and the object put on layer 5
    // below is the one the mask hides.
    engine.createObject("Camera").addComponent<Camera>().cullingMask = ~(1 << 5);
    SceneObject& hidden = engine.createObject("Hidden");
    hidden.setLayer(5);
    hidden.addComponent<BoxCollider>();
    hidden.transform().setPosition(Vec3(0.0f, 0.0f, 5.0f));
    SceneObject& trigger = engine.createObject("Trigger");
    // The mask is not aimed at this one: it is given no layer here, so isTrigger is what has to
    // keep it out of the picture.
    trigger.addComponent<BoxCollider>().isTrigger = true;
    trigger.transform().setPosition(Vec3(0.0f, 0.0f, 5.0f));
    frame();
    // Both boxes stand straight ahead at the same spot, so a single dark pixel means that one of
    // the two rules failed.
    EXPECT_TRUE(boxWhere(pixels(), width(), height(), [](const std::uint8_t* p) { return p[2] < 150; }).empty());
}

// Builders for canvases and coloured rectangles. The objects belong to the engine and the helpers
// hand out references, so a reference must not be used after engine.destroy.
struct UiRenderTest : DisplayFixture {
    SceneObject& canvasObject() {
        SceneObject& o = engine.createObject("Canvas");
        o.addComponent<Canvas>();
        o.addComponent<RectTransform>();
        return o;
    }
    // With equal anchors, size is the element's own size in canvas units. With anchors spread from
    // 0 to 1 and a size of 0, as in the fill test, the element covers its whole parent.
    SceneObject& element(SceneObject& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 position, Vec2 size,
                         Color color) {
        SceneObject& o = engine.createObject("Element", &parent);
        auto& rect = o.addComponent<RectTransform>();
        rect.anchorMin = anchorMin;
        rect.anchorMax = anchorMax;
        rect.anchoredPosition = position;
        rect.sizeDelta = size;
        o.addComponent<Image>().color = color;
        return o;
    }
};

TEST_F(UiRenderTest, AButtonIsDrawnWhereTheUiHitTestsIt) {
    // Window sizes away from the 1280×720 reference, so the canvas scale and match both matter.
    const struct {
        int width, height;
    } sizes[] = {{960, 540}, {800, 600}, {1000, 400}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        // Opened anew for each size, after the previous pass has let go of its window at the end
        // of the loop.
        open(size.width, size.height);
        SceneObject& canvas = canvasObject();
        // Anchored to the lower right corner, so the position counts from there: 300 units left
        // and 150 up. A mistake in the canvas scale shifts the button as well as resizing it.
        SceneObject& buttonObject = element(canvas, Vec2(1.0f, 0.0f), Vec2(1.0f, 0.0f), Vec2(-300.0f, 150.0f),
                                            Vec2(240.0f, 90.0f), Color(1.0f, 0.0f, 0.0f, 1.0f));
        auto& button = buttonObject.addComponent<Button>();
        int clicks = 0;
        // The listener holds a reference to this pass's counter, so the button must be destroyed
        // before the pass ends and clicks goes out of scope.
        button.onClick.addListener([&clicks] { ++clicks; });
        frame();

        const Box drawn = boxWhere(pixels(), width(), height(), isRed);
        ASSERT_FALSE(drawn.empty());
        // The rectangle the UI layout works out for this window size, to hold against what reached
        // the screen.
        const UiRect expected = buttonObject.getComponent<RectTransform>()->screenRect(
            Vec2(static_cast<float>(width()), static_cast<float>(height())));
        EXPECT_NEAR(drawn.minX, expected.min.x, 1.0f);
        EXPECT_NEAR(drawn.minY, expected.min.y, 1.0f);
        // maxX is the last red pixel while expected.max() is an edge, hence the +1; the same goes
        // for y below.
        EXPECT_NEAR(drawn.maxX + 1, expected.max().x, 1.0f);
        EXPECT_NEAR(drawn.maxY + 1, expected.max().y, 1.0f);

        // A click at the drawn centre presses it; one just outside the drawn edge does not.
        const Vec2 outside(static_cast<float>(drawn.maxX) + 3.0f, drawn.center().y);
        // Press and release are queued for separate frames, so that the button sees the mouse go
        // down and then up at the same point.
        for (const Vec2 at : {drawn.center(), outside}) {
            input.queueMousePosition(at);
            input.queueMouseButton(MouseButton::Left, true);
            frame();
            input.queueMouseButton(MouseButton::Left, false);
            frame();
        }
        // Two clicks were sent and one must count: 0 would mean the centre missed, 2 that the
        // point outside hit as well.
        EXPECT_EQ(clicks, 1);
        // The canvas goes while its window still exists, with one more frame run before the window
        // is dropped.
        engine.destroy(canvas);
        frame();
        window.reset();
    }
}

TEST_F(UiRenderTest, CanvasesStackBySortingOrderAndChildrenOverParents) {
    open(320, 180);
    // Creation order is the reverse of sorting order here, so drawing canvases simply in the order
    // they were made would put blue and green over red and fail.
    SceneObject& top = canvasObject();
    top.getComponent<Canvas>()->sortingOrder = 1;
    SceneObject& bottom = canvasObject();  // made later, but under the higher order
    const Vec2 centre(0.5f);
    element(top, centre, centre, Vec2(0.0f), Vec2(200.0f, 200.0f), Color(1.0f, 0.0f, 0.0f, 1.0f));
    SceneObject& parent = element(bottom, centre, centre, Vec2(0.0f), Vec2(600.0f, 600.0f), Color(0.0f, 0.0f, 1.0f, 1.0f));
    element(parent, centre, centre, Vec2(0.0f), Vec2(400.0f, 400.0f), Color(0.0f, 1.0f, 0.0f, 1.0f));
    frame();
    const auto rgba = pixels();
    // Takes y-up coordinates and returns a pointer into rgba, so rgba has to stay a named variable
    // for as long as the pointers are used.
    const auto at = [&](int x, int y) { return &rgba[(static_cast<std::size_t>(height() - 1 - y) * static_cast<std::size_t>(width()) + static_cast<std::size_t>(x)) * 4]; };
    // All three squares cover the middle pixel, so its colour shows which one was drawn last.
    EXPECT_TRUE(isRed(at(160, 90)));
    // At a quarter of the reference size: red 50 px across, green 100, blue 150.
    const std::uint8_t* ring = at(160 + 37, 90);  // inside the green child, outside the red square
    EXPECT_GT(ring[1], 200);
    EXPECT_LT(ring[0], 60);
    const std::uint8_t* edge = at(160 + 65, 90);  // only the blue parent
    EXPECT_GT(edge[2], 200);
    EXPECT_LT(edge[1], 60);
}

TEST_F(UiRenderTest, FilledImagesShowTheirFillAmount) {
    open(200, 200);
    SceneObject& canvas = canvasObject();
    // With the reference resolution equal to the window, one canvas unit is one pixel.
    canvas.getComponent<Canvas>()->referenceResolution = Vec2(200.0f, 200.0f);
    SceneObject& bar = element(canvas, Vec2(0.0f), Vec2(1.0f), Vec2(0.0f), Vec2(0.0f), Color(1.0f, 0.0f, 0.0f, 1.0f));
    auto& image = *bar.getComponent<Image>();
    image.imageType = ImageType::Filled;
    // Coverage tells how much is filled and the inside pixel tells where. A quarter from the left
    // and one from the right have the same count, but only the first reaches x 20 and only the
    // second x 180.
    const struct {
        const char* name;
        FillMethod method;
        int origin;
        float amount;
        float coverage;  // fraction of the window
        Vec2 inside;     // a pixel that must be filled
    } rows[] = {
        {"horizontal from the left", FillMethod::Horizontal, 0, 0.25f, 0.25f, Vec2(20, 100)},
        {"horizontal from the right", FillMethod::Horizontal, 1, 0.25f, 0.25f, Vec2(180, 100)},
        {"vertical from the top", FillMethod::Vertical, 1, 0.5f, 0.5f, Vec2(100, 180)},
        {"radial quarter from the top, clockwise", FillMethod::Radial360, 2, 0.25f, 0.25f, Vec2(150, 150)},
        {"radial half from the bottom edge", FillMethod::Radial180, 0, 0.5f, 0.5f, Vec2(50, 100)},
        {"empty", FillMethod::Radial90, 0, 0.0f, 0.0f, Vec2(-1, -1)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // One image serves all rows, so each row sets method, origin and amount together and
        // nothing carries over from the row before.
        image.fillMethod = row.method;
        image.fillOrigin = row.origin;
        image.setFillAmount(row.amount);
        frame();
        const auto rgba = pixels();
        const Box red = boxWhere(rgba, width(), height(), isRed);
        // The tolerance is 0.03 of 40000 pixels, or 1200, which leaves room for the slanted or
        // blended edge of a fill. A quarter should give about 10000.
        EXPECT_NEAR(static_cast<double>(red.count) / (width() * height()), row.coverage, 0.03);
        // A negative x marks the row without a pixel to look at: at amount 0 nothing is filled.
        if (row.inside.x >= 0) {
            const int x = static_cast<int>(row.inside.x), y = static_cast<int>(row.inside.y);
            // The pixel is given y-up, so (100, 180) is read from row 19, near the top of the
            // window.
            EXPECT_TRUE(isRed(&rgba[(static_cast<std::size_t>(height() - 1 - y) * static_cast<std::size_t>(width()) + static_cast<std::size_t>(x)) * 4]));
        }
    }
}

TEST_F(UiRenderTest, TextIsAlignedAndClippedToItsRectangle) {
    open(400, 200);
    SceneObject& canvas = canvasObject();
    canvas.getComponent<Canvas>()->referenceResolution = Vec2(400.0f, 200.0f);
    SceneObject& label = engine.createObject("Label", &canvas);
    auto& rect = label.addComponent<RectTransform>();
    rect.anchorMin = rect.anchorMax = Vec2(0.5f);
    rect.sizeDelta = Vec2(200.0f, 60.0f);  // x 100..300, y 70..130
    auto& text = label.addComponent<Text>();
    text.fontSize = 30;
    text.color = Color(1.0f, 0.0f, 0.0f, 1.0f);
    // Runs a frame before reading, so a change to text or alignment made just before the call is
    // in the picture. The colour limits are wider than isRed's, because thin strokes blend with
    // the background.
    const auto drawnText = [&] {
        frame();
        return boxWhere(pixels(), width(), height(), [](const std::uint8_t* p) { return p[0] > 120 && p[2] < 100; });
    };

    text.text = "Hi";
    text.alignment = TextAlignment::MiddleRight;
    Box box = drawnText();
    // Needed before the bounds mean anything: an empty box has a minX of 2^30, which would pass
    // the next check.
    ASSERT_FALSE(box.empty());
    // The label spans x 100 to 300, so 200 is its middle; text aligned right must stay wholly
    // beyond it.
    EXPECT_GT(box.minX, 200);  // right half of the label
    EXPECT_LE(box.maxX, 300);

    text.alignment = TextAlignment::UpperLeft;
    box = drawnText();
    EXPECT_GE(box.minX, 100);
    EXPECT_LT(box.maxX, 200);
    // The label's vertical middle is y 100, and y points up here, so the lowest text pixel must
    // lie above it.
    EXPECT_GT(box.minY, 100);  // upper half

    // A long name with characters the font has and has not: cut at the label's edges.
    text.text = "Überlange_Namen_☃_漢字_ÄÖÜ_éèê_and_more";
    text.alignment = TextAlignment::MiddleCenter;
    box = drawnText();
    EXPECT_GE(box.minX, 100);
    EXPECT_LE(box.maxX, 300);
    // The text must nearly fill the 200 px label, which shows it was cut at the edges and not
    // shrunk or left out. An empty box fails here too, as its width comes out negative.
    EXPECT_GT(box.maxX - box.minX, 190);
}

TEST_F(UiRenderTest, AnOutlineRingsTheGlyphsAndCoversNoneOfThem) {
    open(400, 200);
    SceneObject& canvas = canvasObject();
    canvas.getComponent<Canvas>()->referenceResolution = Vec2(400.0f, 200.0f);
    SceneObject& label = engine.createObject("Label", &canvas);
    label.addComponent<RectTransform>().sizeDelta = Vec2(400.0f, 200.0f);
    auto& text = label.addComponent<Text>();
    text.text = "WIWI";  // wide letters close together: each one's rim reaches its neighbours
    text.fontSize = 60;
    text.alignment = TextAlignment::MiddleCenter;
    text.color = Color(1.0f);
    text.outlineColor = Color(0.0f, 0.0f, 0.0f, 1.0f);
    // Takes only pixels a glyph covers almost fully; the half-covered ones on its edge count
    // neither as white nor as dark.
    const auto isWhite = [](const std::uint8_t* p) { return p[0] > 250 && p[1] > 250 && p[2] > 250; };
    const auto isDark = [](const std::uint8_t* p) { return p[0] < 40 && p[1] < 40 && p[2] < 40; };

    // The picture without an outline comes first, as the measure for both the glyph pixels and the
    // rim.
    text.outlineWidth = 0.0f;
    frame();
    const std::vector<std::uint8_t> unringed = pixels();
    const Box plain = boxWhere(unringed, width(), height(), isWhite);
    ASSERT_GT(plain.count, 500);
    // No dark pixel before the outline is switched on, so each one found afterwards belongs to the
    // rim.
    EXPECT_TRUE(boxWhere(unringed, width(), height(), isDark).empty());

    text.outlineWidth = 4.0f;
    frame();
    const std::vector<std::uint8_t> ringed = pixels();
    const Box rim = boxWhere(ringed, width(), height(), isDark);
    // Where a glyph covered its pixel it still does: no neighbour's rim lies over it.
    long covered = 0;
    for (std::size_t i = 0; i < ringed.size(); i += 4) {
        // A pixel that was above 250 may drop as far as 235 without being counted, which forgives
        // small rounding. A neighbour's black rim would take it far below that.
        covered += isWhite(&unringed[i]) && std::min({ringed[i], ringed[i + 1], ringed[i + 2]}) < 235 ? 1 : 0;
    }
    EXPECT_EQ(covered, 0);
    // The rim reaches the outline's width out on every side, and no further.
    ASSERT_FALSE(rim.empty());
    // White starting at x 100 should have its rim start near 96. In whole pixels the tolerance
    // accepts a distance of 3, 4 or 5.
    EXPECT_NEAR(plain.minX - rim.minX, 4, 1.5);
    EXPECT_NEAR(rim.maxX - plain.maxX, 4, 1.5);
    EXPECT_NEAR(plain.minY - rim.minY, 4, 1.5);
    EXPECT_NEAR(rim.maxY - plain.maxY, 4, 1.5);
}

TEST_F(UiRenderTest, AMissingFontFileGivesOneErrorAndReadableText) {
    // Taken before the window opens, because the font is loaded during open and its error would
    // otherwise fall before the mark.
    const std::uint64_t mark = Log::mark();
    open(200, 100, "/nonexistent/font.ttf");
    const auto lines = Log::linesSince(mark);
    const long errors = std::count_if(lines.begin(), lines.end(), [](const Log::Line& l) { return l.level == LogLevel::Error; });
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(Log::containsSince(mark, "/nonexistent/font.ttf"));
    // Text still has to work after the failure, so the rest of the test draws a label with the
    // fallback font and asks only for enough red pixels over enough width.
    EXPECT_TRUE(window->renderer().font().usingFallback());

    SceneObject& canvas = canvasObject();
    canvas.getComponent<Canvas>()->referenceResolution = Vec2(200.0f, 100.0f);
    SceneObject& label = engine.createObject("Label", &canvas);
    label.addComponent<RectTransform>().sizeDelta = Vec2(200.0f, 100.0f);
    auto& text = label.addComponent<Text>();
    text.text = "SCORE 120 ü";
    text.fontSize = 40;
    text.alignment = TextAlignment::MiddleCenter;
    text.color = Color(1.0f, 0.0f, 0.0f, 1.0f);
    frame();
    const Box box = boxWhere(pixels(), width(), height(), isRed);
    EXPECT_GT(box.count, 100);
    EXPECT_GT(box.maxX - box.minX, 60);
}

TEST_F(UiRenderTest, SpritesAreDrawnInTheirOwnColoursAndTinted) {
    open(320, 180);
    SceneObject& canvas = canvasObject();
    canvas.getComponent<Canvas>()->referenceResolution = Vec2(320.0f, 180.0f);
    // Anchors of 0 are the canvas's lower left corner, so the positions below read as window
    // pixels counted from there, each naming an element's centre.
    const Vec2 middle(0.0f);
    // White as the image colour leaves the sprite's own colours as they are, which the gold and
    // green checks rely on.
    SceneObject& coin = element(canvas, middle, middle, Vec2(60.0f, 90.0f), Vec2(80.0f, 80.0f), Color(1.0f));
    coin.getComponent<Image>()->sprite = "coin";
    SceneObject& tick = element(canvas, middle, middle, Vec2(160.0f, 90.0f), Vec2(80.0f, 80.0f), Color(1.0f));
    tick.getComponent<Image>()->sprite = "tick";
    // A white icon takes its image's colour.
    SceneObject& pause = element(canvas, middle, middle, Vec2(260.0f, 90.0f), Vec2(80.0f, 80.0f), Color(0.0f, 0.0f, 1.0f, 1.0f));
    pause.getComponent<Image>()->sprite = "pause";
    frame();
    const auto rgba = pixels();
    const auto at = [&](int x, int y) { return &rgba[(static_cast<std::size_t>(height() - 1 - y) * static_cast<std::size_t>(width()) + static_cast<std::size_t>(x)) * 4]; };
    const std::uint8_t* gold = at(60 + 12, 90);  // the coin's face, off its star
    EXPECT_GT(gold[0], 200);
    EXPECT_GT(gold[1], 150);
    EXPECT_LT(gold[2], 120);
    const Box green = boxWhere(rgba, width(), height(), [](const std::uint8_t* p) { return p[1] > 180 && p[0] < 120 && p[2] < 150; });
    EXPECT_GT(green.count, 300);
    // A tick is lopsided within its square, so its centre gets 12 px of slack; the symmetric pause
    // icon below gets 4.
    EXPECT_NEAR(green.center().x, 160.0f, 12.0f);
    const Box blue = boxWhere(rgba, width(), height(), [](const std::uint8_t* p) { return p[2] > 200 && p[0] < 40 && p[1] < 40; });
    EXPECT_GT(blue.count, 300);
    EXPECT_NEAR(blue.center().x, 260.0f, 4.0f);
}

TEST(FontAtlasTest, DecodesUtf8AndReplacesBadSequences) {
    // Literals such as "\x80" "a" are split because a hex escape swallows every hex digit after
    // it, and a is one. The rows also fix how many U+FFFD come out: a truncated E2 82 gives one
    // for both bytes, while C0 AF gives one for each, as C0 can never start a character.
    const struct {
        const char* name;
        std::string text;
        std::vector<char32_t> expected;
    } rows[] = {
        {"ascii", "Ab", {U'A', U'b'}},
        {"two and three bytes", "\xC3\xA9\xE2\x82\xAC", {0xE9, 0x20AC}},
        {"four bytes", "\xF0\x9F\x9A\x97", {0x1F697}},
        {"stray continuation", "\x80" "a", {0xFFFD, U'a'}},
        {"broken sequence resumes at the breaking byte", "\xC3" "a", {0xFFFD, U'a'}},
        {"cut short at the end", "a\xE2\x82", {U'a', 0xFFFD}},
        {"cut short by a letter, which is kept", "\xE2" "a", {0xFFFD, U'a'}},
        {"overlong slash", "\xC0\xAF" "b", {0xFFFD, 0xFFFD, U'b'}},
        {"overlong three-byte form", "\xE0\x80\xAF", {0xFFFD}},
        {"surrogate half", "\xED\xA0\x80", {0xFFFD}},
        {"past U+10FFFF", "\xF5\x80\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<char32_t> decoded;
        // The loop has no step of its own: decodeUtf8 moves offset forward, and must do so even on
        // a bad byte or the loop would not end.
        for (std::size_t offset = 0; offset < row.text.size();) decoded.push_back(FontAtlas::decodeUtf8(row.text, offset));
        EXPECT_EQ(decoded, row.expected);
    }
}


// The atlas is cut to the rows its glyphs use; every glyph's coordinates, the box for missing
// characters and the white texel must point at their own texels in the shorter texture.
TEST(FontAtlasTest, TrimmedAtlasCoordinatesPointAtTheirTexels) {
    const FontAtlas atlas = FontAtlas::load(kInterfaceFontPath);
    // The fallback would make the glyph checks below meaningless, so a font that failed to load
    // ends the test here.
    ASSERT_FALSE(atlas.usingFallback());
    EXPECT_LT(atlas.height(), atlas.width() / 2);
    EXPECT_EQ(atlas.height() % 64, 0) << "whole mip bands";
    // Reads the one-byte texel a coordinate falls in. The clamp matters at the far edge: a uv of
    // exactly 1 would give an index equal to the width, one past the last column.
    const auto coverage = [&](Vec2 uv) {
        const int x = std::clamp(static_cast<int>(uv.x * static_cast<float>(atlas.width())), 0, atlas.width() - 1);
        const int y = std::clamp(static_cast<int>(uv.y * static_cast<float>(atlas.height())), 0, atlas.height() - 1);
        return atlas.pixels()[static_cast<std::size_t>(y) * static_cast<std::size_t>(atlas.width()) + static_cast<std::size_t>(x)];
    };
    EXPECT_EQ(coverage(atlas.whiteUv()), 255);
    const struct {
        const char* name;
        const char* text;
    } rows[] = {{"latin", "Hg"}, {"cyrillic", "\xD0\x96"}, {"symbol near the end", "\xE2\x98\x85"}, {"missing: the box", "\xE4\xB8\xAD"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<GlyphQuad> quads;
        atlas.appendLine(row.text, Vec2(0.0f), 32.0f, quads);
        ASSERT_FALSE(quads.empty());
        for (const GlyphQuad& q : quads) {
            EXPECT_LE(q.uvMax.y, 1.0f);
            int covered = 0;
            // Samples a 15 × 15 grid inside the quad and leaves out its borders, where a
            // neighbouring glyph's texels could be touched.
            for (int i = 1; i < 16; ++i) {
                for (int j = 1; j < 16; ++j) {
                    const Vec2 t(static_cast<float>(i) / 16.0f, static_cast<float>(j) / 16.0f);
                    covered += coverage(q.uvMin + (q.uvMax - q.uvMin) * t) > 128 ? 1 : 0;
                }
            }
            // More than 10 of the 225 samples is enough for thin strokes or a hollow box, yet a
            // quad pointing at blank texels gives 0.
            EXPECT_GT(covered, 10) << "the quad's texels hold its glyph";
        }
    }
}

}  // namespace
}  // namespace ds::test
