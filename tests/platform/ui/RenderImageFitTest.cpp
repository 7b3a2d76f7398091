#include <gtest/gtest.h>

#include "platform/render/RenderImage.h"
#include "platform/render/Screen.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RenderImageFit.h"
#include "tests/platform/ui/UiFixture.h"

namespace ds::test {
namespace {

struct RenderImageFitTest : UiFixture {
    ~RenderImageFitTest() override { Screen::setSize(1280, 720); }
};

TEST_F(RenderImageFitTest, ACamerasImageTakesTheSizeItIsShownAtAndFollowsTheScreen) {
    RenderImage& image = RenderImage::add(engine, "Map", 256, 256);
    SceneObject& root = canvas();
    SceneObject& view = element("View", root, {1160.0f, 455.0f}, {172.0f, 100.0f});
    auto& shown = view.addComponent<RawImage>();
    shown.texture.target = &image;
    view.addComponent<RenderImageFit>();
    frame();
    EXPECT_EQ(image.width(), 172);
    EXPECT_EQ(image.height(), 100);
    // Showing half the image across: the whole is twice as wide as the element.
    shown.uvRect = {0.0f, 0.0f, 0.5f, 1.0f};
    frame();
    EXPECT_EQ(image.width(), 344);
    shown.uvRect = {0.0f, 0.0f, 1.0f, 1.0f};
    // A bigger screen scales the canvas and so the element (1.5 times at 1920×1080).
    Screen::setSize(1920, 1080);
    frame();
    EXPECT_EQ(image.width(), 258);
    EXPECT_EQ(image.height(), 150);
    // A picture that is not one of the engine's render images is left alone, as is a temporary.
    RenderImage& temporary = RenderImage::getTemporary(engine, 64, 64);
    shown.texture.target = &temporary;
    frame();
    EXPECT_EQ(temporary.width(), 64);
    RenderImage::releaseTemporary(temporary);
}

TEST(RenderImageFitSizeTest, SidesStayWithinTheirLimits) {
    const struct {
        Vec2 shown;
        int largest;
        glm::ivec2 size;
    } rows[] = {{{171.2f, 99.0f}, 1024, {172, 99}},
                {{3.0f, 0.0f}, 1024, {16, 16}},
                {{5000.0f, 300.0f}, 1024, {1024, 300}},
                {{5000.0f, 300.0f}, 4, {16, 16}},
                {{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}, 512, {512, 512}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.shown.x << " x " << row.shown.y);
        EXPECT_EQ(RenderImageFit::sizeFor(row.shown, row.largest), row.size);
    }
}

}  // namespace
}  // namespace ds::test
