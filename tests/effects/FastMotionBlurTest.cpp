/*
 * Checks the camera's motion blur through the image copies it requests, not through pixels. A
 * fixture runs frames on a 1920×1080 screen while a recorder notes each copy's material, pass,
 * source and destination; a normal frame blurs into a reduced image, then composes onto the
 * screen. The blur compares each frame with the last one it processed, so the number and order of
 * frames inside a test matter. The recorder and the screen size are set without naming an engine,
 * so the fixture puts both back after each test.
 */
#include <gtest/gtest.h>

#include "effects/FastMotionBlur.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/PostProcessProfile.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/RenderImage.h"
#include "platform/render/RenderRecorder.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "tests/FrameStep.h"

namespace game {
namespace {

TEST(FastMotionBlurTest, BlurImageSidesByHand) {
    const struct {
        int screen;
        std::int32_t filter;
        int side;
    } rows[] = {
        {1920, 4, 480}, {1080, 4, 270}, {1920, 3, 640}, {1080, 3, 360},
        {1281, 2, 640},  // whole-number division
        {1920, 1, 1920},
        {1920, 0, 1920}, {1080, -3, 1080},  // below 1 counts as 1
        {3, 4, 1},       {1, 16, 1},        // never below one pixel
    };
    // Both the divisor and the result are held at 1 or more: 3 / 4 is 0 in whole numbers and
    // becomes 1, because an image needs at least one pixel.
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.screen) + " / " + std::to_string(row.filter));
        EXPECT_EQ(FastMotionBlur::blurSide(row.screen, row.filter), row.side);
    }
}

/// A 1920×1080 screen, a camera with the blur (material with its two passes) and the render
/// system, recording every copy.
struct BlurFixture : testing::Test {
    BlurFixture() {
        ds::Screen::setSize(1920, 1080);
        engine.addSystem(render);
        material = &ds::renderAssets(engine).addMaterial(ds::Material("MotionBlur", "Hidden/FastMotionBlur", 2));
        cameraObject = &engine.createObject("Camera");
        camera = &cameraObject->addComponent<ds::Camera>();
        blur = &cameraObject->addComponent<FastMotionBlur>();
        blur->motionBlurMaterial.target = material;
        ds::RenderRecorder::clear();
        ds::RenderRecorder::setRecording(true);
    }
    // The screen size and the recorder outlive this fixture's engine, so leaving them changed
    // would affect whichever test runs next.
    ~BlurFixture() override {
        ds::RenderRecorder::setRecording(false);
        ds::RenderRecorder::clear();
        ds::Screen::setSize(1280, 720);
    }
    /// One frame; its two copies (blur, compose).
    std::pair<ds::BlitRecord, ds::BlitRecord> frame() {
        // Clearing first keeps the copies of earlier frames out of the count, so the two entries
        // belong to this frame alone.
        ds::RenderRecorder::clear();
        engine.runFrame(kFrame);
        const auto& blits = ds::RenderRecorder::blits();
        EXPECT_EQ(blits.size(), 2u);
        // A fatal assertion cannot be used in a function that returns a value, so a wrong count is
        // reported above and empty records are returned instead of indexing past the end.
        if (blits.size() != 2) return {};
        return {blits[0], blits[1]};
    }
    ds::Mat4 matrixOf(const ds::BlitRecord& r) const {
        // The fallback of -7 matches neither the zero matrix nor the identity that the tests
        // expect, so a matrix that was never set cannot pass as either.
        return r.material->getMatrix("_CurrentToPreviousViewProjectionMatrix").value_or(ds::Mat4(-7.0f));
    }

    ds::Engine engine;
    ds::RenderSystem render;
    ds::Material* material = nullptr;
    ds::SceneObject* cameraObject = nullptr;
    ds::Camera* camera = nullptr;
    FastMotionBlur* blur = nullptr;
};

TEST_F(BlurFixture, TwoPassesThroughAReducedImage) {
    for (const auto& row : std::initializer_list<std::pair<std::int32_t, std::pair<int, int>>>{
             {4, {480, 270}}, {3, {640, 360}}}) {
        blur->FastFilter = row.first;
        const auto [blurPass, composePass] = frame();
        EXPECT_EQ(blurPass.pass, 0);
        EXPECT_EQ(blurPass.destinationWidth, row.second.first);
        EXPECT_EQ(blurPass.destinationHeight, row.second.second);
        EXPECT_TRUE(blurPass.destination->isTemporary());
        EXPECT_EQ(composePass.pass, 1);
        EXPECT_EQ(composePass.destination, &render.screen());
        EXPECT_EQ(composePass.source, blurPass.source);  // both read the camera's image
        // The composing pass samples the reduced image, handed back to the pool just before.
        EXPECT_EQ(composePass.material->getTexture("_BlurTex"), blurPass.destination);
        EXPECT_EQ(composePass.material->getTexture("_MainTex"), composePass.source);
    }
    EXPECT_EQ(ds::RenderImage::temporariesInUse(engine), 0u);
    // The reduced images are back in the pool by now. Further frames at the same filter must reuse
    // them; a rising count would mean that frames keep creating images.
    const std::size_t pooled = ds::RenderImage::pooledCount(engine);
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(ds::RenderImage::pooledCount(engine), pooled);
}

TEST_F(BlurFixture, DistanceReachesTheShaderInverted) {
    // The shader receives 1 - Distance, so 0.25 arrives as 0.75. The fallback of -1 lies outside
    // these values and makes a missing one fail.
    for (const auto& [distance, shader] : {std::pair{0.0f, 1.0f}, {1.0f, 0.0f}, {0.25f, 0.75f}}) {
        blur->Distance = distance;
        const auto [blurPass, composePass] = frame();
        EXPECT_FLOAT_EQ(blurPass.material->getFloat("_Distance").value_or(-1.0f), shader);
    }
}

TEST_F(BlurFixture, CurrentToPreviousMatrixFollowsTheCameraMotion) {
    // First frame: the previous matrix is all zero, so is the product.
    EXPECT_EQ(matrixOf(frame().first), ds::Mat4(0.0f));
    // A camera that stays put: the identity.
    const ds::Mat4 still = matrixOf(frame().first);
    // A matrix times its computed inverse is the identity only up to rounding, hence the tolerance
    // instead of an exact comparison.
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(still[c][r], c == r ? 1.0f : 0.0f, 1e-4f);
    }
    // The camera moves 1 m to the right. A point 10 m ahead of it now was 1 m right of the old
    // camera's axis: at x = P00 · 1 / 10 in the old frame, P00 = (1 / tan 30°) / (16 / 9) = 0.9742786.
    cameraObject->transform().setPosition({1.0f, 0.0f, 0.0f});
    const auto [moved, compose] = frame();
    const ds::Mat4 currentToPrevious = matrixOf(moved);
    // The point lies straight ahead of the moved camera, so it is in the middle of the current
    // picture and any sideways offset found below comes from the camera's move.
    const ds::Vec4 clipNow = camera->projectionMatrix() * camera->worldToCameraMatrix() * ds::Vec4(1.0f, 0.0f, 10.0f, 1.0f);
    // This product undoes the current view and projection and applies the previous ones. Dividing
    // by w then gives the point's place on the old screen, 0.9742786 / 10 across.
    const ds::Vec4 clipBefore = currentToPrevious * clipNow;
    EXPECT_NEAR(clipBefore.x / clipBefore.w, 0.0974279f, 1e-5f);
    EXPECT_NEAR(clipBefore.y / clipBefore.w, 0.0f, 1e-5f);
    // The processed frame has stored its own matrix as the previous one, which is what the next
    // frame will be compared with.
    EXPECT_EQ(blur->previousViewProjection, blur->viewProj);
}

TEST_F(BlurFixture, SwitchedOffItSkipsFramesAndKeepsItsLastMatrix) {
    frame();
    const ds::Mat4 last = blur->previousViewProjection;
    blur->setEnabled(false);
    cameraObject->transform().setPosition({0.0f, 0.0f, 5.0f});
    ds::RenderRecorder::clear();
    engine.runFrame(kFrame);
    // A disabled blur requests no copy at all, unlike an enabled one without a material, which
    // still passes the image on with one plain copy.
    EXPECT_TRUE(ds::RenderRecorder::blits().empty());
    EXPECT_EQ(blur->previousViewProjection, last);
    // Back on: compared with the last frame it processed, before the move.
    blur->setEnabled(true);
    const ds::Mat4 afterMove = matrixOf(frame().first);
    // Both sides do the same arithmetic on the same matrices, so exact equality holds. Had the
    // skipped frame updated the stored matrix, the product would be close to the identity instead.
    EXPECT_EQ(afterMove, last * glm::inverse(blur->viewProj));
}

TEST_F(BlurFixture, MaskIsSetGloballyAtStart) {
    const int maskId = ds::Shader::propertyToID("_MaskTex");
    engine.runFrame(kFrame);
    // A blur without a mask of its own sets plain white as the shared mask.
    EXPECT_EQ(ds::Shader::globalTexture(engine, maskId), &ds::Texture2D::white());

    const ds::Texture2D& mask = ds::renderAssets(engine).addTexture(ds::Texture2D("BlurMask", 256, 256));
    FastMotionBlur& second = engine.createObject("Other").addComponent<FastMotionBlur>();
    // The mask has to be assigned before the next frame, in which this component starts. The first
    // blur started a frame earlier, so the later start decides the global.
    second.mask.target = &mask;
    engine.runFrame(kFrame);
    EXPECT_EQ(ds::Shader::globalTexture(engine, maskId), &mask);
}

TEST_F(BlurFixture, FilterBelowOneBlursAtFullSizeAndWarnsOnce) {
    blur->FastFilter = 0;
    // Taken before the first bad value, so that the count below covers both bad frames and nothing
    // logged earlier.
    const std::uint64_t mark = ds::Log::mark();
    const auto [first, compose] = frame();
    EXPECT_EQ(first.destinationWidth, 1920);
    EXPECT_EQ(first.destinationHeight, 1080);
    // A different bad value on the same component must not bring a second warning.
    blur->FastFilter = -2;
    frame();
    int warnings = 0;
    for (const auto& line : ds::Log::linesSince(mark)) warnings += line.text.find("FastFilter") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

TEST_F(BlurFixture, WithoutItsMaterialTheFramePassesUnblurred) {
    blur->motionBlurMaterial.target = nullptr;
    ds::RenderRecorder::clear();
    engine.runFrame(kFrame);
    ASSERT_EQ(ds::RenderRecorder::blits().size(), 1u);
    // Pass -1 is neither the blur pass 0 nor the compose pass 1: the image goes to the screen
    // unprocessed.
    EXPECT_EQ(ds::RenderRecorder::blits()[0].pass, -1);
    EXPECT_EQ(ds::RenderRecorder::blits()[0].destination, &render.screen());
}

TEST_F(BlurFixture, WithTheVolumesBlurOnePassCarriesBoth) {
    ds::PostProcessProfile& profile = ds::PostProcessProfile::add(engine, ds::PostProcessProfile("TestTakenBlur"));
    profile.motionBlur = true;
    profile.motionBlurShutterAngle = 180.0f;
    auto& volume = cameraObject->addComponent<ds::PostProcessVolume>();
    volume.profile = ds::PostProcessProfileRef{&profile};
    volume.weight = 0.8f;  // a share of 0.4
    blur->Distance = 0.7f;   // its own share: 0.3
    const auto [blurPass, composePass] = frame();  // exactly the boost's two passes
    EXPECT_EQ(blurPass.material->shaderName(), "Hidden/FastMotionBlur");
    // The shares combine as the root of the sum of their squares: 0.4² + 0.3² = 0.16 + 0.09 =
    // 0.25, whose root is 0.5. The 0.4 comes from 180 / 360 × 0.8, the 0.3 from 1 - 0.7.
    EXPECT_NEAR(blurPass.material->getFloat("_Distance").value_or(-1.0f), 0.5f, 1e-6f);
    // Only while the volume blurs.
    volume.weight = 0.0f;
    // At weight 0 the volume's share drops out and only the blur's own 1 - 0.7 is left.
    EXPECT_NEAR(frame().first.material->getFloat("_Distance").value_or(-1.0f), 0.3f, 1e-6f);

    // A blur that cannot blur leaves the volume its own passes.
    volume.weight = 1.0f;
    blur->motionBlurMaterial.target = nullptr;
    ds::RenderRecorder::clear();
    engine.runFrame(kFrame);
    int volumePasses = 0;
    for (const ds::BlitRecord& b : ds::RenderRecorder::blits()) {
        // The material is tested before its shader name is read, since a plain copy may carry
        // none.
        volumePasses += b.material && b.material->shaderName() == "Hidden/PostProcessMotionBlur" ? 1 : 0;
    }
    EXPECT_EQ(volumePasses, 2);
}

}  // namespace
}  // namespace game
