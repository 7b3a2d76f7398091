#include <gtest/gtest.h>

#include "ai/SkidTrail.h"
#include "ai/TyreSmoke.h"
#include "platform/core/Engine.h"

namespace Torvane {
namespace {

using ds::Vec3;

struct SkidTrailTest : testing::Test {
    ds::Engine engine;
    void frames(int count) {
        for (int i = 0; i < count; ++i) engine.runFrame(1.0f / 60.0f);
    }
};

// The skid marks and the smoke are the wheel's own models backed by the drawn ones: what the
// car's code sets shows in the trail and the particles.
TEST_F(SkidTrailTest, SkidMarksAndSmokeDriveTheirTrailAndParticles) {
    ds::SceneObject& wheel = engine.createObject("Skid");
    auto& skid = wheel.addComponent<SkidTrail>();
    auto& smoke = wheel.addComponent<TyreSmoke>();
    ASSERT_NE(skid.trail(), nullptr);
    ASSERT_NE(smoke.particles(), nullptr);
    EXPECT_FALSE(smoke.particles()->isPlaying()) << "smoke waits for the first skid";

    skid.startWidth = 0.3f;
    skid.visible = false;
    smoke.Play();
    frames(1);
    EXPECT_FLOAT_EQ(skid.trail()->startWidth, 0.3f);
    EXPECT_FALSE(skid.trail()->enabled());
    EXPECT_TRUE(smoke.particles()->isPlaying());
    skid.visible = true;
    for (int i = 0; i < 5; ++i) {
        wheel.transform().setPosition({0.0f, 0.0f, static_cast<float>(i)});
        frames(1);
    }
    EXPECT_TRUE(skid.trail()->enabled());
    EXPECT_EQ(skid.pointCount(), 5u);
    EXPECT_EQ(skid.points().back(), Vec3(0.0f, 0.0f, 4.0f));
    smoke.Stop();
    frames(1);
    EXPECT_FALSE(smoke.isPlaying());
    EXPECT_TRUE(smoke.particles()->isAlive()) << "puffs already out drift on";
}

}  // namespace
}  // namespace Torvane
