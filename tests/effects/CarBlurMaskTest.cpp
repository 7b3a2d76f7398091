#include <gtest/gtest.h>

#include "effects/CarBlurMask.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/render/Shader.h"
#include "platform/vehicle/FollowCamera.h"

namespace game {
namespace {

/// The mask's value (0..255) at a point of the screen in 0..1.
int maskAt(const std::vector<std::uint8_t>& rgba, float u, float v) {
    const int x = std::min(CarBlurMask::kSide - 1, static_cast<int>(u * CarBlurMask::kSide));
    const int y = std::min(CarBlurMask::kSide - 1, static_cast<int>(v * CarBlurMask::kSide));
    return rgba[static_cast<std::size_t>((y * CarBlurMask::kSide + x) * 4)];
}

TEST(CarBlurMaskTest, TheCarsRegionIsCentredLowAndAsWideAsTheScreensShapeMakesIt) {
    // The race camera's resting place: 6 m behind, 2.2 m up, aimed 1 m above the car.
    const ds::Vec4 landscape = CarBlurMask::carRegion(6.0f, 2.2f, 1.0f, 60.0f, 16.0f / 9.0f);
    const ds::Vec4 portrait = CarBlurMask::carRegion(6.0f, 2.2f, 1.0f, 60.0f, 9.0f / 16.0f);
    for (const ds::Vec4& r : {landscape, portrait}) {
        EXPECT_NEAR(r.x + r.z, 1.0f, 1e-4f);  // centred across
        EXPECT_LT(r.y, 0.2f);                 // from near the bottom...
        EXPECT_GT(r.w, 0.45f);                // ...to about the middle, where the camera aims
        EXPECT_LT(r.w, 0.75f);
    }
    // The same angle across takes more of a narrow screen's width, and the same of its height.
    EXPECT_NEAR((portrait.z - portrait.x) / (landscape.z - landscape.x), (16.0f / 9.0f) / (9.0f / 16.0f), 1e-3f);
    EXPECT_NEAR(portrait.w - portrait.y, landscape.w - landscape.y, 1e-4f);

    const auto rgba = CarBlurMask::paint(landscape);
    ASSERT_EQ(rgba.size(), static_cast<std::size_t>(CarBlurMask::kSide * CarBlurMask::kSide * 4));
    EXPECT_EQ(maskAt(rgba, 0.5f, (landscape.y + landscape.w) * 0.5f), 0);  // on the car: no blur
    EXPECT_EQ(maskAt(rgba, 0.05f, 0.95f), 255);                               // the sky: all of it
    EXPECT_EQ(maskAt(rgba, 0.95f, 0.05f), 255);                               // the road beside
}

TEST(CarBlurMaskTest, SetAtStartAndRepaintedOnlyWhenTheScreenChangesShape) {
    ds::Screen::setSize(1280, 720);
    ds::Engine engine;
    ds::SceneObject& cameraObject = engine.createObject("RaceCamera");
    cameraObject.addComponent<ds::Camera>();
    cameraObject.addComponent<ds::FollowCamera>();
    cameraObject.addComponent<CarBlurMask>();
    engine.runFrame(1.0f / 60.0f);
    const ds::Texture2D& mask = CarBlurMask::texture(engine);
    EXPECT_EQ(ds::Shader::globalTexture(engine, ds::Shader::propertyToID("_MaskTex")), &mask);
    const std::uint64_t landscape = mask.revision();
    ds::Screen::setSize(1920, 1080);  // the same shape
    engine.runFrame(1.0f / 60.0f);
    EXPECT_EQ(mask.revision(), landscape);
    ds::Screen::setSize(720, 1280);
    engine.runFrame(1.0f / 60.0f);
    EXPECT_GT(mask.revision(), landscape);
    // Wider on the narrow screen, for the wider lens the follow camera takes there: the car's
    // side, outside the landscape region, is inside the region now.
    const float tall = 720.0f / 1280.0f;
    const ds::Vec4 region = CarBlurMask::carRegion(6.0f, 2.2f, 1.0f, ds::FollowCamera::verticalFieldOfView(60.0f, tall, 100.0f), tall);
    const ds::Vec4 wide = CarBlurMask::carRegion(6.0f, 2.2f, 1.0f, 60.0f, 16.0f / 9.0f);
    ASSERT_LT(region.x + 0.01f, wide.x);
    EXPECT_EQ(maskAt(mask.pixels(), region.x + 0.01f, (region.y + region.w) * 0.5f), 0);
    ds::Screen::setSize(1280, 720);
}

// The mask is its engine's, and so is the shader's global that names it.
TEST(CarBlurMaskTest, EachEngineSamplesItsOwnMask) {
    const int maskId = ds::Shader::propertyToID("_MaskTex");
    ds::Engine race;
    ds::Engine other;
    ds::SceneObject& camera = race.createObject("RaceCamera");
    camera.addComponent<CarBlurMask>();
    race.runFrame(1.0f / 60.0f);
    other.runFrame(1.0f / 60.0f);
    EXPECT_EQ(ds::Shader::globalTexture(race, maskId), &CarBlurMask::texture(race));
    EXPECT_EQ(ds::Shader::globalTexture(other, maskId), nullptr);
    // The mask's camera gone, no later scene's shader samples it.
    race.destroy(camera);
    race.runFrame(1.0f / 60.0f);
    EXPECT_EQ(ds::Shader::globalTexture(race, maskId), nullptr);
}

}  // namespace
}  // namespace game
