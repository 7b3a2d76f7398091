/*
 * Draws whole frames through the GL renderer into an off-screen window and judges them by the
 * pixels read back. Each test opens the window first, builds a small scene of bare box colliders,
 * cameras and, where needed, a canvas, then calls frame and looks at pixels or at the renderer's
 * statistics. Colours are compared loosely, red against blue for sand and sky, so that shading may
 * vary without breaking a test.
 */
#include <gtest/gtest.h>

#include "DisplayFixture.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderImage.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"

namespace ds::test {
namespace {

struct FramePipelineTest : DisplayFixture {
    // The buffer starts with the top row while y counts from the bottom, so the row is turned
    // over: in a window 180 high, y = 90 reads row 89. The pointer goes into the caller's vector,
    // which must stay alive while it is used.
    const std::uint8_t* at(const std::vector<std::uint8_t>& rgba, int x, int y) const {  // y up
        return &rgba[(static_cast<std::size_t>(height() - 1 - y) * static_cast<std::size_t>(width()) +
                      static_cast<std::size_t>(x)) * 4];
    }
    // The anchors are fractions of the parent's rectangle. With a size delta of zero the element
    // fills exactly the part between them, so its pixel columns can be worked out from the window
    // size.
    SceneObject& uiElement(SceneObject& parent, Vec2 min, Vec2 max) {
        SceneObject& o = engine.createObject("Element", &parent);
        auto& rect = o.addComponent<RectTransform>();
        rect.anchorMin = min;
        rect.anchorMax = max;
        rect.sizeDelta = Vec2(0.0f);
        return o;
    }
};

TEST_F(FramePipelineTest, ACameraDrawsIntoItsImageAndARawImageShowsItAmongTheUi) {
    open(320, 180);
    // Only a camera with a target, looking at a box that fills its view: the screen shows the sky.
    SceneObject& box = engine.createObject("Box");
    box.addComponent<BoxCollider>().size = Vec3(20.0f, 20.0f, 1.0f);
    box.transform().setPosition(Vec3(0.0f, 0.0f, 5.0f));
    Camera& camera = engine.createObject("MapCamera").addComponent<Camera>();
    camera.targetTexture.target = &RenderImage::add(engine, "TestMapImage", 64, 64);

    SceneObject& canvas = engine.createObject("Canvas");
    canvas.addComponent<Canvas>().referenceResolution = Vec2(320.0f, 180.0f);
    canvas.addComponent<RectTransform>();
    uiElement(canvas, Vec2(0.0f), Vec2(0.5f, 1.0f)).addComponent<RawImage>().texture.target = camera.targetTexture.target;
    // A later sibling over the raw image's right half.
    uiElement(canvas, Vec2(0.25f, 0.0f), Vec2(0.5f, 1.0f)).addComponent<Image>().color = Color(0.0f, 1.0f, 0.0f, 1.0f);
    frame();
    const auto rgba = pixels();
    // The window is 320 wide, so the raw image covers columns 0 to 159 and the green plate 80 to
    // 159. Column 40 shows the camera's image alone, 120 the plate on top of it, and 240 has no
    // interface over it.
    const std::uint8_t* shown = at(rgba, 40, 90);
    EXPECT_GT(shown[0], shown[2]);  // the box's sand, not the sky
    const std::uint8_t* over = at(rgba, 120, 90);
    EXPECT_GT(over[1], 200);
    EXPECT_LT(over[0], 60);
    const std::uint8_t* sky = at(rgba, 240, 90);
    EXPECT_GT(sky[2], sky[0]);
}

TEST_F(FramePipelineTest, AnImageCameraDrawsEverySecondFrameAtLowAndItsImageKeepsThePicture) {
    open(160, 90);
    SceneObject& box = engine.createObject("Box");
    box.addComponent<BoxCollider>().size = Vec3(20.0f, 20.0f, 1.0f);
    box.transform().setPosition(Vec3(0.0f, 0.0f, 5.0f));
    Camera& camera = engine.createObject("MapCamera").addComponent<Camera>();
    camera.targetTexture.target = &RenderImage::add(engine, "TestIntervalImage", 32, 32);
    SceneObject& canvas = engine.createObject("Canvas");
    canvas.addComponent<Canvas>().referenceResolution = Vec2(160.0f, 90.0f);
    canvas.addComponent<RectTransform>();
    // Fills the whole canvas, so the centre pixel read below comes from the camera's image and not
    // from the screen behind it.
    uiElement(canvas, Vec2(0.0f), Vec2(1.0f)).addComponent<RawImage>().texture.target = camera.targetTexture.target;
    const struct {
        RenderQuality quality;
        std::vector<bool> drawn;  // the camera, frame by frame
    } rows[] = {{RenderQuality::Low, {true, false, true, false}}, {RenderQuality::Medium, {true, true, true, true}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(renderQualityName(row.quality));
        window->renderer().setQuality(row.quality);
        // Start on an even frame, as a fresh window does.
        if (window->renderer().framesDrawn() % 2 != 0) frame();
        int drawnPasses = 0;  // the first frame's, which draws the camera
        for (std::size_t i = 0; i < row.drawn.size(); ++i) {
            SCOPED_TRACE(i);
            frame();
            const int passes = window->renderer().lastFrameStats().passes;
            if (i == 0) drawnPasses = passes;
            // A frame in which the camera rests has exactly one pass fewer. At low quality the
            // counts go n, n - 1, n, n - 1; at medium they stay at n.
            EXPECT_EQ(passes, row.drawn[i] ? drawnPasses : drawnPasses - 1);
            const auto rgba = pixels();
            const std::uint8_t* shown = at(rgba, 80, 45);
            EXPECT_GT(shown[0], shown[2]) << "the box's sand, drawn this frame or kept from the last";
        }
    }
}

TEST_F(FramePipelineTest, LowDrawsTheSceneSmallerFilledUpToTheScreenUnderAFullSizeInterface) {
    open(320, 180);
    // Sand on the right of the view up to the screen's edge, sky on the left.
    SceneObject& box = engine.createObject("Box");
    box.addComponent<BoxCollider>().size = Vec3(6.0f, 20.0f, 1.0f);
    box.transform().setPosition(Vec3(4.0f, 0.0f, 5.0f));
    engine.createObject("Camera").addComponent<Camera>();
    // An interface plate over the left quarter: its edge must stay a pixel sharp.
    SceneObject& canvas = engine.createObject("Canvas");
    canvas.addComponent<Canvas>().referenceResolution = Vec2(320.0f, 180.0f);
    canvas.addComponent<RectTransform>();
    uiElement(canvas, Vec2(0.0f), Vec2(0.25f, 1.0f)).addComponent<Image>().color = Color(0.0f, 1.0f, 0.0f, 1.0f);

    std::vector<std::uint8_t> full;
    const struct {
        RenderQuality quality;
        int sceneWidth, sceneHeight;
    } rows[] = {{RenderQuality::High, 320, 180}, {RenderQuality::Medium, 240, 135}, {RenderQuality::Low, 160, 90}};
    for (const auto& row : rows) {
        SCOPED_TRACE(renderQualityName(row.quality));
        window->renderer().setQuality(row.quality);
        frame();
        EXPECT_EQ(window->renderer().lastFrameStats().sceneWidth, row.sceneWidth);
        EXPECT_EQ(window->renderer().lastFrameStats().sceneHeight, row.sceneHeight);
        const auto rgba = pixels();
        for (int y : {2, 90, 177}) {
            // The plate ends at 0.25 * 320 = 80, so column 79 is still fully green and column 80
            // is not. An interface drawn at the scene's smaller size would blend the two.
            EXPECT_GT(at(rgba, 79, y)[1], 250);  // the plate's last column
            EXPECT_LT(at(rgba, 79, y)[0], 5);
            EXPECT_GT(at(rgba, 80, y)[2], 150);  // the sky right beside it
            const std::uint8_t* edge = at(rgba, 318, y);
            EXPECT_GT(edge[0], edge[2]) << "the sand reaches the screen's right edge at " << y;
        }
        // High quality comes first in the table, so its full-size picture is the one the others
        // are measured against. Moving the rows would change the reference.
        if (full.empty()) {
            full = rgba;
            continue;
        }
        // Filtered up, the smaller picture is the full one but for softer edges.
        long difference = 0;
        for (std::size_t i = 0; i < rgba.size(); ++i) difference += std::abs(int(rgba[i]) - int(full[i]));
        // The mean difference per colour byte, out of 255. A few soft edges hardly move it, while
        // a shifted or badly scaled picture would.
        EXPECT_LT(static_cast<double>(difference) / static_cast<double>(rgba.size()), 2.0);
    }
}

TEST_F(FramePipelineTest, AMinimisedWindowDrawsNothing) {
    open(160, 90);
    engine.createObject("Camera").addComponent<Camera>();
    frame();
    const auto drawn = window->renderer().framesDrawn();
    // A size of zero stands for the minimised window. The engine's frame still runs, but the
    // renderer's count must stand still.
    window->renderer().setViewportSize(0, 0);
    EXPECT_FALSE(window->renderer().drawsFrames());
    frame();
    EXPECT_EQ(window->renderer().framesDrawn(), drawn);
    // Takes the size from the window again, which undoes the zero set above, so the next frame is
    // drawn and counted.
    window->syncSize();
    frame();
    EXPECT_EQ(window->renderer().framesDrawn(), drawn + 1);
}

}  // namespace
}  // namespace ds::test
