/*
 * Exercises the rendering layer with no backend that draws: camera matrices and choice, pooled
 * images, the backend hook, materials, the effect chain, the blur volume and the sprite atlas.
 * Cameras, pooled images and backends belong to one Engine, and several tests run two engines side
 * by side to show it. Where a whole frame matters, a RenderSystem is added to the engine,
 * RenderRecorder is switched on, a frame is run and the recorded blits are compared. Screen size
 * and recorder are reached without an engine, so the tests that change them set them again before
 * they end.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/GraphicsBackend.h"
#include "platform/render/ImageEffect.h"
#include "platform/render/Material.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/RenderImage.h"
#include "platform/render/RenderRecorder.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/render/InterfaceSprites.h"
#include "platform/render/SpriteAtlas.h"
#include "tests/FrameStep.h"
#include "tests/support/AllocationCounter.h"

namespace ds {
namespace {

// Divides by clip w, so a visible point lands between -1 and 1 on each axis. The result means
// nothing for a point behind a perspective camera, where w is negative and the division flips the
// signs.
Vec3 toNdc(const Mat4& viewProjection, const Vec3& world) {
    const Vec4 clip = viewProjection * Vec4(world, 1.0f);
    return Vec3(clip) / clip.w;
}

TEST(CameraTest, ProjectionMatchesTheOpenGlPerspectiveByHand) {
    Engine engine;
    Screen::setSize(1920, 1080);
    Camera& camera = engine.createObject("Camera").addComponent<Camera>();
    camera.fieldOfView = 60.0f;
    camera.nearClipPlane = 0.5f;
    camera.farClipPlane = 100.0f;
    // glm indexes the column first, so p[3][2] is row 2 of the last column. The -1 in p[2][3]
    // copies the negated eye-space z into clip w, which is what makes distant things smaller after
    // the division.
    const Mat4 p = camera.projectionMatrix();
    EXPECT_NEAR(p[1][1], 1.7320508f, 1e-5f);              // 1 / tan(30°)
    EXPECT_NEAR(p[0][0], 1.7320508f / (16.0f / 9.0f), 1e-5f);  // over the aspect
    EXPECT_NEAR(p[2][2], -(100.5f / 99.5f), 1e-5f);       // -(f + n) / (f - n)
    EXPECT_NEAR(p[3][2], -(2.0f * 100.0f * 0.5f) / 99.5f, 1e-5f);
    EXPECT_FLOAT_EQ(p[2][3], -1.0f);
    // The size is not tied to the engine above and outlives it, so it is set again here for
    // whatever runs next in the same process.
    Screen::setSize(1280, 720);
}

TEST(CameraTest, GameFramePointsLandWhereTheCameraSeesThem) {
    Engine engine;
    SceneObject& object = engine.createObject("Camera");
    Camera& camera = object.addComponent<Camera>();
    camera.nearClipPlane = 1.0f;
    camera.farClipPlane = 100.0f;
    object.transform().setPosition({5.0f, 2.0f, -3.0f});
    object.transform().setEulerAngles({0.0f, 90.0f, 0.0f});  // nose turned right: looks along +x
    const Mat4 vp = camera.projectionMatrix() * camera.worldToCameraMatrix();

    const Vec3 ahead = toNdc(vp, {15.0f, 2.0f, -3.0f});
    EXPECT_NEAR(ahead.x, 0.0f, 1e-5f);
    EXPECT_NEAR(ahead.y, 0.0f, 1e-5f);
    const Vec3 right = toNdc(vp, {15.0f, 2.0f, -5.0f});  // the camera's right is the world's -z now
    EXPECT_GT(right.x, 0.0f);
    const Vec3 above = toNdc(vp, {15.0f, 4.0f, -3.0f});
    EXPECT_GT(above.y, 0.0f);
    // The camera stands at x = 5 and looks along +x, so the near plane at distance 1 is x = 6 and
    // the far plane at distance 100 is x = 105.
    EXPECT_NEAR(toNdc(vp, {6.0f, 2.0f, -3.0f}).z, -1.0f, 1e-4f);   // on the near plane
    EXPECT_NEAR(toNdc(vp, {105.0f, 2.0f, -3.0f}).z, 1.0f, 1e-4f);  // on the far plane
    // Clip w is the distance ahead of the camera, here -5 - 5 = -10. The raw w is tested because
    // toNdc would divide the sign away.
    const Vec4 behind = vp * Vec4(-5.0f, 2.0f, -3.0f, 1.0f);
    EXPECT_LT(behind.w, 0.0f);
}

TEST(CameraTest, MainPrefersTheTaggedCameraOfItsOwnEngine) {
    Engine engine;
    Camera& first = engine.createObject("A").addComponent<Camera>();
    // With no tagged camera in the engine, an untagged one serves as main.
    EXPECT_EQ(Camera::main(engine), &first);
    // Another engine's cameras, tagged or not, are not this one's.
    Engine other;
    EXPECT_EQ(Camera::main(other), nullptr);
    SceneObject& elsewhere = other.createObject("Elsewhere");
    elsewhere.setTag("MainCamera");
    Camera& otherMain = elsewhere.addComponent<Camera>();
    EXPECT_EQ(Camera::main(engine), &first);
    EXPECT_EQ(Camera::main(other), &otherMain);
    EXPECT_EQ(Camera::enabledCameras(engine).size(), 1u);

    SceneObject& tagged = engine.createObject("B");
    tagged.setTag("MainCamera");
    Camera& second = tagged.addComponent<Camera>();
    // The tag wins over creation order: the untagged camera came first and is still enabled, yet
    // main moves to the tagged one.
    EXPECT_EQ(Camera::main(engine), &second);
}

TEST(RenderImageTest, ThePoolHandsBackImagesOfTheSameDescription) {
    Engine engine;
    Engine other;
    RenderImage& a = RenderImage::getTemporary(engine, 480, 270, 0, RenderFormat::Rgba8);
    RenderImage& b = RenderImage::getTemporary(engine, 480, 270, 0, RenderFormat::Rgba8);
    // Equal descriptions must not share an image while both are in use, or one user would draw
    // over the other's picture.
    EXPECT_NE(&a, &b);  // both in use
    RenderImage& half = RenderImage::getTemporary(engine, 480, 270, 0, RenderFormat::RgbaHalf);
    EXPECT_EQ(half.format(), RenderFormat::RgbaHalf);
    RenderImage::releaseTemporary(a);
    // Another engine's pool never hands out this engine's free image.
    RenderImage& elsewhere = RenderImage::getTemporary(other, 480, 270, 0, RenderFormat::Rgba8);
    EXPECT_NE(&elsewhere, &a);
    // Size, depth and format match the image released above, so the pool gives that one back
    // instead of making another.
    RenderImage& again = RenderImage::getTemporary(engine, 480, 270, 0, RenderFormat::Rgba8);
    EXPECT_EQ(&again, &a);
    // The count covers images in use as well as free ones: a, b and the half-float image. Had the
    // last request made a new image, it would be 4.
    EXPECT_EQ(RenderImage::pooledCount(engine), 3u);
    EXPECT_EQ(RenderImage::pooledCount(other), 1u);
    EXPECT_EQ(again.width(), 480);
    EXPECT_EQ(again.height(), 270);
    RenderImage::releaseTemporary(again);
    RenderImage::releaseTemporary(b);
    RenderImage::releaseTemporary(half);
    EXPECT_EQ(RenderImage::temporariesInUse(engine), 0u);
    EXPECT_EQ(RenderImage::temporariesInUse(other), 1u);
    RenderImage::releaseTemporary(elsewhere);
}

/// A backend that counts what reaches it.
class CountingBackend final : public GraphicsBackend {
public:
    bool drawsFrames() const override { return false; }
    void blit(const Texture&, RenderImage&, const Material*, int) override { ++blits; }
    // Keeps the name and not the address, because the call comes while the image is being
    // destroyed and the test looks at the list afterwards.
    void forget(const RenderImage& image) override { forgotten.push_back(image.name()); }
    int blits = 0;
    std::vector<std::string> forgotten;
};

TEST(GraphicsBackendTest, OnlyTheEngineItIsInstalledInReachesIt) {
    Engine drawn;
    Engine headless;
    CountingBackend backend;
    GraphicsBackend::install(drawn, &backend);
    EXPECT_EQ(GraphicsBackend::installed(drawn), &backend);
    EXPECT_EQ(GraphicsBackend::installed(headless), nullptr);
    RenderImage source("Source", 4, 4, 0, RenderFormat::Rgba8);
    RenderImage destination("Destination", 4, 4, 0, RenderFormat::Rgba8);
    // The engine passed to blit picks the backend. This one has none, and the call must simply do
    // nothing that reaches the other engine's backend.
    Graphics::blit(headless, source, destination);
    EXPECT_EQ(backend.blits, 0);
    Graphics::blit(drawn, source, destination);
    EXPECT_EQ(backend.blits, 1);
    // The backend is declared after the engines and so is destroyed before them. Taking it out
    // first leaves no engine pointing at a dead object.
    GraphicsBackend::install(drawn, nullptr);
    EXPECT_EQ(GraphicsBackend::installed(drawn), nullptr);
}

TEST(GraphicsBackendTest, AnImageTellsTheBackendThatHoldsItWhenItGoes) {
    CountingBackend backend;
    {
        // The inner block ends both images while the backend is still alive to be told. An image
        // must not outlive the backend it is held by, unless setHeldBy(nullptr) was called first.
        RenderImage image("Held", 4, 4, 0, RenderFormat::Rgba8);
        image.setHeldBy(&backend);
        RenderImage dropped("Dropped", 4, 4, 0, RenderFormat::Rgba8);
        dropped.setHeldBy(&backend);
        dropped.setHeldBy(nullptr);  // the backend let go of its copy first
    }
    EXPECT_EQ(backend.forgotten, std::vector<std::string>{"Held"});
}

TEST(MaterialTest, PropertiesReadBackByNameOrNumber) {
    Material material("Blur", "Hidden/Blur", 2);
    EXPECT_FALSE(material.getFloat("_Distance").has_value());
    material.setFloat("_Distance", 0.25f);
    // A name and its number reach the same slot, so this second write replaces 0.25 and the read
    // by name gives 0.75.
    material.setFloat(Shader::propertyToID("_Distance"), 0.75f);
    EXPECT_EQ(material.getFloat("_Distance"), 0.75f);
    EXPECT_EQ(Shader::propertyToID("_Distance"), Shader::propertyToID("_Distance"));
    EXPECT_EQ(Shader::propertyName(Shader::propertyToID("_Distance")), "_Distance");
    EXPECT_FALSE(material.getMatrix("_Distance").has_value());  // another kind

    const Texture2D& white = Texture2D::white();
    material.setTexture("_MaskTex", &white);
    EXPECT_EQ(material.getTexture("_MaskTex"), &white);
    EXPECT_EQ(material.textureOffset("_MainTex"), Vec2(0.0f, 0.0f));
    material.setTextureOffset("_MainTex", {-0.5f, 0.0f});
    EXPECT_EQ(material.textureOffset("_MainTex"), Vec2(-0.5f, 0.0f));
    // Setting an offset for a texture property does not make a texture: the offset reads back
    // while the texture stays null.
    EXPECT_EQ(material.getTexture("_MainTex"), nullptr);
}

TEST(RendererTest, OwnMaterialIsACopyOfTheShared) {
    Engine engine;
    Material& shared = renderAssets(engine).addMaterial(Material("Water", "Standard"));
    shared.setFloat("_Glossiness", 0.5f);
    Renderer& renderer = engine.createObject("Sea").addComponent<Renderer>();
    renderer.sharedMaterials = {MaterialRef{&shared}};
    // Asking for material() gives the renderer its own copy, so the offset lands there. The copy
    // starts with the shared values, which is why the glossiness of 0.5 reads back although it was
    // set only on the shared material.
    renderer.material().setTextureOffset("_MainTex", {1.0f, 0.0f});
    EXPECT_EQ(renderer.material().getFloat("_Glossiness"), 0.5f);
    EXPECT_EQ(shared.textureOffset("_MainTex"), Vec2(0.0f, 0.0f));  // the shared one is untouched
}

/// An effect that copies through its own material and notes the images it was handed.
class CopyEffect : public ImageEffect {
    DS_COMPONENT(CopyEffect)
public:
    Material material{"Copy", "Hidden/Copy"};
    const RenderImage* source = nullptr;
    const RenderImage* destination = nullptr;
    int frames = 0;

protected:
    // Keeps plain pointers to the images for the test to compare after the frame. The copy itself
    // goes through pass 0 of the effect's material, so each run of the effect adds one blit to the
    // recorder.
    void onRenderImage(RenderImage& src, RenderImage& dst) override {
        source = &src;
        destination = &dst;
        ++frames;
        Graphics::blit(engine(), src, dst, material, 0);
    }
};
DS_DEFINE_COMPONENT(CopyEffect, ImageEffect)

TEST(RenderSystemTest, ChainsEnabledEffectsFromTheCameraImageToTheScreen) {
    Engine engine;
    RenderSystem render;
    engine.addSystem(render);
    SceneObject& cameraObject = engine.createObject("Camera");
    cameraObject.addComponent<Camera>();
    CopyEffect& first = cameraObject.addComponent<CopyEffect>();
    CopyEffect& off = cameraObject.addComponent<CopyEffect>();
    CopyEffect& last = cameraObject.addComponent<CopyEffect>();
    // The disabled effect sits between the other two, so the chain has to skip over it and join
    // its neighbours directly.
    off.setEnabled(false);
    // Drawn first (a full-screen camera after it would hide the one with the effects).
    engine.createObject("NoEffects").addComponent<Camera>().depth = -1.0f;

    RenderRecorder::clear();
    RenderRecorder::setRecording(true);
    engine.runFrame(kFrame);
    RenderRecorder::setRecording(false);

    EXPECT_EQ(first.frames, 1);
    EXPECT_EQ(off.frames, 0);
    EXPECT_EQ(last.frames, 1);
    EXPECT_EQ(first.destination, last.source);  // chained through a temporary image
    // The image has gone back to the pool by now, but the pool keeps it for reuse, so the pointer
    // noted during the frame can still be read.
    EXPECT_TRUE(first.source->isTemporary());
    EXPECT_EQ(last.destination, &render.screen());
    EXPECT_EQ(render.screen().width(), Screen::width());
    // One blit for each enabled effect. The camera without effects adds none.
    ASSERT_EQ(RenderRecorder::blits().size(), 2u);
    EXPECT_EQ(RenderRecorder::blits()[1].destination, &render.screen());
    // Each temporary image taken during the frame must be given back within it. One left out would
    // make the pool grow with every frame.
    EXPECT_EQ(RenderImage::temporariesInUse(engine), 0u);

    const std::size_t pooled = RenderImage::pooledCount(engine);
    for (int i = 0; i < 10; ++i) engine.runFrame(kFrame);
    EXPECT_EQ(RenderImage::pooledCount(engine), pooled);  // no image made per frame
    // One recorded frame and ten in the loop.
    EXPECT_EQ(last.frames, 11);
    // A headless run that reads no pixels leaves the passes out; frames still count.
    render.setRunsPasses(false);
    engine.runFrame(kFrame);
    EXPECT_EQ(last.frames, 11);
    // The frame counter goes on without the passes: 1 + 10 + 1 = 12, while the effect stays at 11.
    EXPECT_EQ(render.frames(), 12u);
    RenderRecorder::clear();
}

TEST(RenderSystemTest, FrameCamerasGoByDepthAndAFullScreenCameraHidesTheScreenCamerasBeforeIt) {
    Engine engine;
    RenderImage& map = RenderImage::add(engine, "TestMap", 128, 64);
    Camera& race = engine.createObject("Race").addComponent<Camera>();
    Camera& miniMap = engine.createObject("MiniMap").addComponent<Camera>();
    miniMap.targetTexture.target = &map;
    miniMap.depth = -1.0f;
    Camera& inset = engine.createObject("Inset").addComponent<Camera>();
    // Covers only a quarter of the screen in each direction, so unlike a full-screen camera it
    // hides nothing listed before it.
    inset.rect = Vec4(0.75f, 0.75f, 0.25f, 0.25f);
    SceneObject& finishObject = engine.createObject("Finish");
    Camera& finish = finishObject.addComponent<Camera>();
    finish.depth = 1.0f;
    finishObject.setActive(false);

    std::vector<Camera*> cameras;
    RenderSystem::frameCameras(engine, cameras);
    // The minimap's depth of -1 puts it first. The race camera and the inset share the default
    // depth and come in the order they were created, and the inactive finish camera is left out.
    EXPECT_EQ(cameras, (std::vector<Camera*>{&miniMap, &race, &inset}));
    // The finish camera takes over: the race camera and the inset go, the minimap's image stays.
    finishObject.setActive(true);
    RenderSystem::frameCameras(engine, cameras);
    // Only cameras that draw to the screen are hidden by a later full-screen one. The minimap
    // draws into its own image, which something may still show, so it stays.
    EXPECT_EQ(cameras, (std::vector<Camera*>{&miniMap, &finish}));
    // Listed every frame: once the list has its room, listing again takes nothing from the heap.
    const std::uint64_t before = test::allocationCount();
    // Passing the same vector again matters: its capacity is kept from the calls above, so
    // refilling it needs no allocation.
    RenderSystem::frameCameras(engine, cameras);
    EXPECT_EQ(test::allocationCount() - before, 0u);

    // Sizes and aspect come from the target, or from the camera's part of the screen.
    EXPECT_EQ(miniMap.pixelWidth(), 128);
    EXPECT_EQ(miniMap.pixelHeight(), 64);
    EXPECT_FLOAT_EQ(miniMap.aspect(), 2.0f);
    EXPECT_EQ(inset.pixelWidth(), Screen::width() / 4);
    EXPECT_EQ(inset.pixelHeight(), Screen::height() / 4);
    // Looking straight down, orthographic: a point 10 m ahead on the image's top edge at any height.
    miniMap.orthographic = true;
    // Half the height of the view, so the image reaches 10 m up and down from its centre. With the
    // target's aspect of 128 / 64 = 2 it reaches 20 m to either side.
    miniMap.orthographicSize = 10.0f;
    miniMap.transform().setPosition({0.0f, 50.0f, 0.0f});
    miniMap.transform().setEulerAngles({90.0f, 0.0f, 0.0f});
    const Mat4 vp = miniMap.projectionMatrix() * miniMap.worldToCameraMatrix();
    EXPECT_NEAR(toNdc(vp, {0.0f, 0.0f, 10.0f}).y, 1.0f, 1e-5f);
    EXPECT_NEAR(toNdc(vp, {0.0f, 30.0f, 10.0f}).y, 1.0f, 1e-5f);
    EXPECT_NEAR(toNdc(vp, {20.0f, 0.0f, 0.0f}).x, 1.0f, 1e-5f);  // twice as wide as high
}

TEST(RenderSystemTest, TheVolumeAddsItsBlurPassOnlyWithABlurProfile) {
    Engine engine;
    RenderSystem render;
    engine.addSystem(render);
    RenderImage& target = RenderImage::add(engine, "TestTarget", 64, 32);
    SceneObject& cameraObject = engine.createObject("Camera");
    Camera& camera = cameraObject.addComponent<Camera>();
    camera.targetTexture.target = &target;
    PostProcessProfile off("TestVolumeOff");
    PostProcessProfile on("TestVolumeOn");
    on.motionBlur = true;
    // The shader gets the shutter as a fraction of a full turn: 180 / 360 = 0.5.
    on.motionBlurShutterAngle = 180.0f;
    on.motionBlurSampleCount = 99;  // more than the shader takes
    PostProcessVolume& volume = cameraObject.addComponent<PostProcessVolume>();
    // The volume is enabled and has a profile, but the profile's blur is off, so the first frame
    // must record no blit at all.
    volume.profile.target = &PostProcessProfile::add(engine, std::move(off));
    const auto frame = [&] {
        RenderRecorder::clear();
        engine.runFrame(kFrame);
        // The lambda returns the records by value, so a caller's list survives the clear at the
        // start of the next frame.
        return RenderRecorder::blits();
    };
    RenderRecorder::setRecording(true);
    EXPECT_TRUE(frame().empty());

    volume.profile.target = &PostProcessProfile::add(engine, std::move(on));
    const auto matrixOf = [](const std::vector<BlitRecord>& blits) {
        // The fallback of -1 differs from both the zero matrix and the identity expected below, so
        // a property that was never set cannot pass for either.
        return blits.at(0).material->getMatrix("_CurrentToPreviousViewProjectionMatrix").value_or(Mat4(-1.0f));
    };
    const auto first = frame();
    ASSERT_EQ(first.size(), 2u);
    // The smear at a quarter of the size, then the compose into the camera's target.
    EXPECT_EQ(first[0].destinationWidth, 16);
    EXPECT_EQ(first[0].destinationHeight, 8);
    EXPECT_EQ(first[1].destination, &target);
    EXPECT_EQ(first[1].pass, 1);
    EXPECT_EQ(first[0].material->shaderName(), "Hidden/PostProcessMotionBlur");
    EXPECT_FLOAT_EQ(first[0].material->getFloat("_ShutterFraction").value_or(-1.0f), 0.5f);
    // The profile's 99 samples are cut down to 32 on the way to the material.
    EXPECT_FLOAT_EQ(first[0].material->getFloat("_SampleCount").value_or(-1.0f), 32.0f);
    EXPECT_EQ(matrixOf(first), Mat4(0.0f));  // no previous frame: no motion
    // The camera has not moved since the last frame, so the matrix from this view to the previous
    // one is the identity, give or take rounding.
    const Mat4 still = matrixOf(frame());
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(still[c][r], c == r ? 1.0f : 0.0f, 1e-4f);
    }
    // A frame without the blur in between: the next blurred frame has no previous one again.
    volume.setEnabled(false);
    EXPECT_TRUE(frame().empty());
    volume.setEnabled(true);
    cameraObject.transform().setPosition({3.0f, 0.0f, 0.0f});
    // The camera jumped 3 units while the blur was off. Had the old matrix been kept, the jump
    // would show as motion; the zero matrix says there is nothing to compare with.
    EXPECT_EQ(matrixOf(frame()), Mat4(0.0f));
    // The records point at images and materials of this engine, so the recorder is stopped and
    // emptied before the engine goes.
    RenderRecorder::setRecording(false);
    RenderRecorder::clear();
}

// Trimmed, the atlas keeps the rows its sprites use and each frame still reads its own texels.
TEST(SpriteAtlasTest, TrimmingKeepsEverySpriteWhereItsFrameSays) {
    SpriteAtlas atlas(64, 256);
    // Builds a painter that gives the same colour at every point. The colour is captured by value,
    // so the painter does not depend on the argument's lifetime.
    const auto solid = [](Color c) { return [c](Vec2) { return c; }; };
    ASSERT_TRUE(atlas.add("red", 20, 30, Vec4(0.0f), solid(Color(1.0f, 0.0f, 0.0f, 1.0f))));
    ASSERT_TRUE(atlas.add("green", 20, 10, Vec4(0.0f), solid(Color(0.0f, 1.0f, 0.0f, 1.0f))));
    // Red and green side by side already take 40 of the 64 texels across, which leaves too little
    // for 40 more.
    ASSERT_TRUE(atlas.add("blue", 40, 17, Vec4(0.0f), solid(Color(0.0f, 0.0f, 1.0f, 1.0f))));  // a row of its own
    atlas.trim();
    // Rows of 38 and 25 texels with their padding: 63, up to a multiple of 4.
    EXPECT_EQ(atlas.height(), 64);
    // Four bytes to a texel, 64 texels across and 64 rows.
    ASSERT_EQ(atlas.pixels().size(), static_cast<std::size_t>(64 * 64 * 4));
    for (const auto& [name, channel] : {std::pair{"red", 0}, std::pair{"green", 1}, std::pair{"blue", 2}}) {
        const SpriteFrame& f = *atlas.find(name);
        // The frame's last texel, bottom-right, is the sprite's colour.
        const int x = static_cast<int>(f.uvMax.x * 64.0f) - 1;
        const int y = static_cast<int>(f.uvMax.y * static_cast<float>(atlas.height())) - 1;
        EXPECT_EQ(atlas.pixels()[static_cast<std::size_t>((y * 64 + x) * 4 + channel)], 255) << name;
        // Trimming must rescale the frames along with the height. Red's 30 rows are 30 / 256 of
        // the untrimmed atlas but 30 / 64 of the trimmed one.
        EXPECT_NEAR((f.uvMax.y - f.uvMin.y) * static_cast<float>(atlas.height()), f.sizeTexels.y, 1e-3f) << name;
    }
    // With the same 8 rows of padding as the others this sprite needs 48. Below the 63 rows in use
    // that would have fitted the old height of 256, but not 64.
    EXPECT_FALSE(atlas.add("tall", 8, 40, Vec4(0.0f), solid(Color(1.0f))));  // no room below any more
}

TEST(SpriteAtlasTest, TheGamesSpritesAllFitInLessThanASquare) {
    const SpriteAtlas atlas = InterfaceSprites::build();
    EXPECT_LT(atlas.height(), atlas.width());
    for (const char* name : {"white", "panel", "coin", "road", "needle", "shadow", "gift"}) {
        // A name the atlas does not hold gives null, so a sprite left out of the build is reported
        // by name.
        EXPECT_NE(atlas.find(name), nullptr) << name;
    }
}

}  // namespace
}  // namespace ds
