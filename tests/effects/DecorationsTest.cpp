/*
 * Runs small scenes frame by frame and checks three decorations: a texture scroll that adds up an
 * offset, a sign that takes the camera's direction, and a mover that gains speed. Each test builds
 * its own engine, so nothing carries over between them, and the expected numbers follow from the
 * frame length passed to runFrame.
 */
#include <gtest/gtest.h>

#include "effects/Animationtexture.h"
#include "effects/Billboard.h"
#include "effects/Runner.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"

namespace game {
namespace {

TEST(AnimationtextureTest, ScrollsTheMainTextureAndKeepsCountingWhileHidden) {
    ds::Engine engine;
    ds::SceneObject& sea = engine.createObject("Sea");
    ds::MeshRenderer& renderer = sea.addComponent<ds::MeshRenderer>();
    Animationtexture& scroll = sea.addComponent<Animationtexture>();
    for (int i = 0; i < 30; ++i) engine.runFrame(0.05f);  // 1.5 s at the default (-0.5, 0) per second
    EXPECT_NEAR(scroll.uvOffset.x, -0.75f, 1e-4f);
    EXPECT_NEAR(renderer.material().textureOffset("_MainTex").x, -0.75f, 1e-4f);

    renderer.setEnabled(false);
    // Twenty hidden frames add 20 × 0.05 × -0.5 = -0.5 to the counted offset, while the material
    // keeps the last value written when visible.
    for (int i = 0; i < 20; ++i) engine.runFrame(0.05f);
    EXPECT_NEAR(scroll.uvOffset.x, -1.25f, 1e-4f);  // no wrapping
    EXPECT_NEAR(renderer.material().textureOffset("_MainTex").x, -0.75f, 1e-4f);
    renderer.setEnabled(true);
    // The material catches up in one step to the full count, -1.25 - 0.025, instead of going on
    // from -0.75.
    engine.runFrame(0.05f);
    EXPECT_NEAR(renderer.material().textureOffset("_MainTex").x, -1.275f, 1e-4f);

    engine.time().setTimeScale(0.0f);  // paused: frame time 0
    engine.runFrame(0.05f);
    EXPECT_NEAR(scroll.uvOffset.x, -1.275f, 1e-4f);
}

TEST(BillboardTest, FacesTheWayTheCameraLooks) {
    ds::Engine engine;
    ds::SceneObject& cameraObject = engine.createObject("Camera");
    cameraObject.setTag("MainCamera");
    cameraObject.addComponent<ds::Camera>();
    cameraObject.transform().setEulerAngles({20.0f, 135.0f, 0.0f});
    ds::SceneObject& sign = engine.createObject("Sign");
    sign.transform().setPosition({4.0f, 1.0f, -2.0f});
    sign.addComponent<Billboard>();
    engine.runFrame(1.0f / 60.0f);
    // The sign copies the camera's direction rather than turning towards its position, so standing
    // off to the side changes nothing.
    const ds::Vec3 facing = sign.transform().forward();
    const ds::Vec3 looking = cameraObject.transform().forward();
    EXPECT_NEAR(facing.x, looking.x, 1e-4f);
    EXPECT_NEAR(facing.y, looking.y, 1e-4f);
    EXPECT_NEAR(facing.z, looking.z, 1e-4f);
    EXPECT_EQ(sign.transform().position(), ds::Vec3(4.0f, 1.0f, -2.0f));
}

TEST(RunnerTest, SpeedsUpPerFrameAndOvershootsOnce) {
    ds::Engine engine;
    ds::SceneObject& runner = engine.createObject("Runner");
    runner.transform().setEulerAngles({0.0f, 90.0f, 0.0f});  // turned: the move is still along world +z
    runner.addComponent<Runner>();
    // Frames of 0.25 s: speed 0.26, 0.51, 0.76, 1.01 (past 1 once), then it stays.
    const float expectedZ[] = {0.26f, 0.77f, 1.53f, 2.54f, 3.55f, 4.56f};
    // The raised speed is added whole, not scaled by the frame time: 0.26, then 0.26 + 0.51 =
    // 0.77, then 0.77 + 0.76 = 1.53.
    for (float z : expectedZ) {
        engine.runFrame(0.25f);
        EXPECT_NEAR(runner.transform().position().z, z, 1e-4f);
    }
    EXPECT_NEAR(runner.getComponent<Runner>()->speed, 1.01f, 1e-5f);
    EXPECT_NEAR(runner.transform().position().x, 0.0f, 1e-6f);
}

}  // namespace
}  // namespace game
