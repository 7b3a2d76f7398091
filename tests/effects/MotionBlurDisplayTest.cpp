#include <gtest/gtest.h>

#include <cmath>

#include "DisplayFixture.h"
#include "effects/FastMotionBlur.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/PostProcessProfile.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/RenderImage.h"
#include "platform/render/RenderRecorder.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture2D.h"

namespace game {
namespace {

using Pixels = std::vector<std::uint8_t>;

/// The largest difference of one channel between two frames.
int largestDifference(const Pixels& a, const Pixels& b) {
    if (a.size() != b.size()) return 256;
    int largest = 0;
    for (std::size_t i = 0; i < a.size(); ++i) largest = std::max(largest, std::abs(a[i] - b[i]));
    return largest;
}

int blitsOf(const char* shader) {
    int count = 0;
    for (const ds::BlitRecord& blit : ds::RenderRecorder::blits()) {
        count += blit.material && blit.material->shaderName() == shader ? 1 : 0;
    }
    return count;
}

/// A race camera as the race builds it (the boost's blur, switched off, and the volume of the
/// player's setting) before a row of boxes, in a 320×180 window.
struct MotionBlurDisplayTest : ds::test::DisplayFixture {
    ds::RenderSystem headless;
    ds::SceneObject* cameraObject = nullptr;
    FastMotionBlur* boost = nullptr;
    ds::PostProcessVolume* volume = nullptr;
    ds::PostProcessProfileRef on{&ds::PostProcessProfile::add(engine, ds::PostProcessProfile("TestBlurOn"))};
    ds::PostProcessProfileRef off{&ds::PostProcessProfile::add(engine, ds::PostProcessProfile("TestBlurOff"))};
    const ds::Vec3 here{0.0f, 1.0f, 0.0f};
    const ds::Vec3 there{0.6f, 1.0f, 0.0f};  // a step to the right: the boxes move on the screen

    void SetUp() override {
        engine.addSystem(headless);  // as in the game: it runs the passes of frames the window does not draw
        on->motionBlur = true;
        on->motionBlurShutterAngle = 360.0f;
        on->motionBlurSampleCount = 8;
        open(320, 180);
        for (int i = -4; i <= 4; ++i) {
            ds::SceneObject& box = engine.createObject("Box");
            box.addComponent<ds::BoxCollider>().size = ds::Vec3(0.6f, 3.0f, 0.6f);
            box.transform().setPosition(ds::Vec3(static_cast<float>(i) * 1.5f, 1.0f, 8.0f + static_cast<float>(i & 1) * 3.0f));
        }
        cameraObject = &engine.createObject("RaceCamera");
        cameraObject->transform().setPosition(here);
        cameraObject->addComponent<ds::Camera>();
        boost = &cameraObject->addComponent<FastMotionBlur>();
        boost->motionBlurMaterial.target =
            &ds::renderAssets(engine).addMaterial(ds::Material("TestMotionBlur", "Hidden/FastMotionBlur", 2));
        boost->setEnabled(false);
        volume = &cameraObject->addComponent<ds::PostProcessVolume>();
        volume->profile = off;
        ds::RenderRecorder::clear();
        ds::RenderRecorder::setRecording(true);
    }
    void TearDown() override {
        engine.removeSystem(headless);
        ds::RenderRecorder::setRecording(false);
        ds::RenderRecorder::clear();
    }

    /// One frame with the camera at `position`; its pixels.
    Pixels frameAt(ds::Vec3 position) {
        cameraObject->transform().setPosition(position);
        ds::RenderRecorder::clear();
        frame();
        return pixels();
    }
    /// The picture after a step from `here` to `there`, the blurs as given. As a screenshot
    /// takes it: the step's first frame runs without drawing, the second is the window's first.
    Pixels stepWith(bool setting, bool boosting) {
        window.reset();
        open(320, 180);
        volume->profile = setting ? on : off;
        boost->setEnabled(boosting);
        window->renderer().setDrawing(false);
        frameAt(here);
        window->renderer().setDrawing(true);
        return frameAt(there);
    }
};

TEST_F(MotionBlurDisplayTest, EachBlurActsOnlyWhenItsSwitchIsOn) {
    volume->setEnabled(false);
    const Pixels unblurred = stepWith(false, false);
    volume->setEnabled(true);

    const Pixels neither = stepWith(false, false);
    EXPECT_EQ(neither, unblurred);  // the profile without blur adds no pass: bit for bit the same
    EXPECT_EQ(blitsOf("Hidden/PostProcessMotionBlur") + blitsOf("Hidden/FastMotionBlur"), 0);

    const Pixels settingOnly = stepWith(true, false);
    EXPECT_EQ(blitsOf("Hidden/PostProcessMotionBlur"), 2);  // the half-size smear, then the compose
    EXPECT_EQ(blitsOf("Hidden/FastMotionBlur"), 0);
    EXPECT_GT(largestDifference(settingOnly, unblurred), 40);

    const Pixels boostOnly = stepWith(false, true);
    EXPECT_EQ(blitsOf("Hidden/PostProcessMotionBlur"), 0);
    EXPECT_EQ(blitsOf("Hidden/FastMotionBlur"), 2);
    EXPECT_GT(largestDifference(boostOnly, unblurred), 40);

    // Both: the boost's passes take the setting's blur in, so the frame is smeared once.
    const Pixels both = stepWith(true, true);
    EXPECT_EQ(blitsOf("Hidden/PostProcessMotionBlur"), 0);
    EXPECT_EQ(blitsOf("Hidden/FastMotionBlur"), 2);
    EXPECT_GT(largestDifference(both, settingOnly), 10);
    EXPECT_GT(largestDifference(both, boostOnly), 10);
}

TEST_F(MotionBlurDisplayTest, TheSettingsBlurActsOnTheFirstFrameAfterABoost) {
    volume->profile = on;
    boost->setEnabled(true);
    frameAt(there);
    frameAt(here);
    // The boost ends while the camera moves: the setting's own passes blur that very frame.
    boost->setEnabled(false);
    const Pixels after = frameAt(there);
    EXPECT_EQ(blitsOf("Hidden/PostProcessMotionBlur"), 2);
    const Pixels still = frameAt(there);
    EXPECT_GT(largestDifference(after, still), 40);
}

TEST_F(MotionBlurDisplayTest, WithoutMotionTheImageIsUnchangedFromTheFirstFrameOn) {
    volume->setEnabled(false);
    const Pixels unblurred = frameAt(there);
    volume->setEnabled(true);
    const struct {
        const char* name;
        bool setting;
        bool boosting;
    } rows[] = {{"setting", true, false}, {"boost", false, true}, {"both", true, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new window each time: the first frame also makes every GPU image and texture.
        window.reset();
        open(320, 180);
        volume->profile = row.setting ? on : off;
        boost->setEnabled(row.boosting);
        boost->previousViewProjection = ds::Mat4(0.0f);  // as after start
        const Pixels first = frameAt(there);
        EXPECT_LE(largestDifference(first, unblurred), 1);
        for (std::size_t i = 0; i < first.size(); i += 4) {
            ASSERT_FALSE(first[i] == 0 && first[i + 1] == 0 && first[i + 2] == 0) << "black pixel " << i / 4;
        }
        // A camera that stays put.
        EXPECT_LE(largestDifference(frameAt(there), unblurred), 1);
        EXPECT_LE(largestDifference(frameAt(there), unblurred), 1);
    }
}

TEST_F(MotionBlurDisplayTest, NeitherBlurReachesWhereTheMaskIsBlack) {
    // Black over the left half: the car's place, in the race.
    ds::Texture2D& mask = ds::renderAssets(engine).addTexture(
        ds::Texture2D("TestHalfMask", 2, 1, std::vector<std::uint8_t>{0, 0, 0, 255, 255, 255, 255, 255}));
    mask.filter = ds::TextureFilter::Nearest;
    mask.wrap = ds::TextureWrap::Clamp;
    mask.mipmaps = false;
    // As the race's mask sets it at start, for the setting's blur before any boost has started.
    boost->mask.target = &mask;
    ds::Shader::setGlobalTexture(engine, "_MaskTex", &mask);
    volume->setEnabled(false);
    const Pixels unblurred = stepWith(false, false);
    volume->setEnabled(true);
    const int w = width();
    const auto halfDifference = [w](const Pixels& a, const Pixels& b, bool left) {
        int largest = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            const int x = static_cast<int>(i / 4) % w;
            if ((x < w / 2 - 2) == left && (x >= w / 2 + 2) != left) largest = std::max(largest, std::abs(a[i] - b[i]));
        }
        return largest;
    };
    const struct {
        const char* name;
        bool setting;
        bool boosting;
    } rows[] = {{"setting", true, false}, {"boost", false, true}, {"both", true, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Pixels blurred = stepWith(row.setting, row.boosting);
        EXPECT_LE(halfDifference(blurred, unblurred, true), 1);
        EXPECT_GT(halfDifference(blurred, unblurred, false), 40);
    }
}

TEST_F(MotionBlurDisplayTest, SteadyFramesAllocateNoTexture) {
    volume->profile = on;
    boost->setEnabled(true);
    frameAt(here);
    frameAt(there);
    const std::uint64_t allocations = window->renderer().images().textureAllocations();
    const std::size_t pooled = ds::RenderImage::pooledCount(engine);
    ds::RenderRecorder::setRecording(false);
    for (int i = 0; i < 600; ++i) {
        cameraObject->transform().setPosition(i % 2 == 0 ? here : there);
        frame();
    }
    EXPECT_EQ(window->renderer().images().textureAllocations(), allocations);
    EXPECT_EQ(ds::RenderImage::pooledCount(engine), pooled);
    EXPECT_EQ(ds::RenderImage::temporariesInUse(engine), 0u);
}

TEST_F(MotionBlurDisplayTest, AResizeDropsTheImagesOfTheOldSize) {
    volume->profile = on;
    boost->setEnabled(true);
    frameAt(here);
    const std::size_t pooled = ds::RenderImage::pooledCount(engine);
    const std::size_t gpuImages = window->renderer().images().targetCount();

    window->window().resize(1920, 1080);
    window->syncSize();
    frameAt(there);
    // The same images, made again at the new size; none of the old size left over.
    EXPECT_EQ(ds::RenderImage::pooledCount(engine), pooled);
    EXPECT_EQ(window->renderer().images().targetCount(), gpuImages);
    const auto& blits = ds::RenderRecorder::blits();
    ASSERT_FALSE(blits.empty());
    // The boost's blur image: a quarter of the scene, which Low draws 360 pixels high at this size.
    EXPECT_EQ(blits.front().destinationWidth, 160);
    EXPECT_EQ(blits.front().destinationHeight, 90);
    EXPECT_EQ(width(), 1920);
}

}  // namespace
}  // namespace game
