/*
 * Drives trails and particle systems through whole engine frames of 1/60 s and checks how many
 * points or particles are alive after a known number of them. Nothing is drawn: the tests set a
 * component's fields, move its object, run frames and read the counts back. The expected numbers
 * follow from the frame count, so adding a frame to a test shifts the ages that later checks rely
 * on.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TrailRenderer.h"

namespace ds {
namespace {

struct EffectsTest : testing::Test {
    Engine engine;
    void frames(int count) {
        for (int i = 0; i < count; ++i) engine.runFrame(1.0f / 60.0f);
    }
};

TEST_F(EffectsTest, ATrailLaysPointsAsItMovesLeavesAGapAcrossAPauseAndFades) {
    SceneObject& o = engine.createObject("Trail");
    auto& trail = o.addComponent<TrailRenderer>();
    trail.time = 1.0f;
    trail.minVertexDistance = 0.5f;
    frames(1);
    ASSERT_EQ(trail.pointCount(), 1u);
    o.transform().setPosition({0.2f, 0.0f, 0.0f});  // closer than minVertexDistance: no new point
    frames(1);
    EXPECT_EQ(trail.pointCount(), 1u);
    o.transform().setPosition({1.0f, 0.0f, 0.0f});
    frames(1);
    ASSERT_EQ(trail.pointCount(), 2u);
    EXPECT_FALSE(trail.point(1).startsSegment);

    trail.emitting = false;
    o.transform().setPosition({5.0f, 0.0f, 0.0f});
    frames(1);
    EXPECT_EQ(trail.pointCount(), 2u);
    trail.emitting = true;
    frames(1);
    ASSERT_EQ(trail.pointCount(), 3u);
    EXPECT_TRUE(trail.point(2).startsSegment) << "a pause must not be bridged by a straight strip";

    trail.emitting = false;
    // The points were laid in frames 1, 3 and 5, and this ends at frame 62. Their ages are then
    // 61/60, 59/60 and 57/60 s, so only the first has outlived its second, and the oldest one left
    // is at about 0.98 of its life.
    frames(57);  // the first point has passed its second of life, the later ones not yet
    EXPECT_EQ(trail.pointCount(), 2u);
    EXPECT_GT(trail.ageFraction(trail.point(0), engine.time().time()), 0.9f);
    // At frame 67 the last point is 62/60 s old, so the trail is empty.
    frames(5);
    EXPECT_EQ(trail.pointCount(), 0u);
}

TEST_F(EffectsTest, AFullTrailKeepsItsNewestPoints) {
    SceneObject& o = engine.createObject("Trail");
    auto& trail = o.addComponent<TrailRenderer>();
    // With no minimum distance, each frame that moves the object lays a point.
    trail.minVertexDistance = 0.0f;
    for (int i = 0; i < 6; ++i) {
        o.transform().setPosition({static_cast<float>(i), 0.0f, 0.0f});
        frames(1);
    }
    // Six points, at x = 0 to 5, exist by now. Two more follow at 6 and 7, and the four newest of
    // all are those at 4, 5, 6 and 7, which is 4 + i below.
    trail.capacity = 4;  // shrinking keeps the newest too
    for (int i = 6; i < 8; ++i) {
        o.transform().setPosition({static_cast<float>(i), 0.0f, 0.0f});
        frames(1);
    }
    ASSERT_EQ(trail.pointCount(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(trail.point(i).position.x, static_cast<float>(4 + i));
}

TEST_F(EffectsTest, ParticlesEmitAtTheirRateAndFinishTheirLivesAfterStop) {
    SceneObject& o = engine.createObject("Smoke");
    auto& smoke = o.addComponent<ParticleSystem>();
    smoke.emissionRate = 30.0f;
    smoke.startLifetime = 1.0f;
    frames(30);  // half a second
    // 30 per second for half a second is 15; the margin of one allows for rounding at a frame
    // boundary.
    EXPECT_NEAR(static_cast<double>(smoke.particleCount()), 15.0, 1.0);
    smoke.Stop();
    const std::size_t live = smoke.particleCount();
    frames(1);
    EXPECT_FALSE(smoke.isPlaying());
    EXPECT_TRUE(smoke.isAlive());
    EXPECT_LE(smoke.particleCount(), live) << "nothing new after Stop";
    // With the frame above this makes 61 since Stop, just over the lifetime of 1 s, so even the
    // youngest particle has gone.
    frames(60);
    EXPECT_EQ(smoke.particleCount(), 0u);
    EXPECT_FALSE(smoke.isAlive());
}

TEST_F(EffectsTest, ParticlesKeepToTheirCapAndWaitForPlayWhenNotPlayingOnAwake) {
    const struct {
        const char* name;
        bool playOnAwake;
        std::size_t expected;
    } rows[] = {{"plays on awake, capped", true, 5}, {"waits for Play", false, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Engine local;
        auto& smoke = local.createObject("Smoke").addComponent<ParticleSystem>();
        smoke.maxParticles = 5;
        smoke.emissionRate = 600.0f;
        // 600 per second over half a second asks for 300 particles, and none dies within 10 s, so
        // the cap alone holds the count at 5.
        smoke.startLifetime = 10.0f;
        // Stopping before the first frame is how a row gets a system that does not start by
        // itself.
        if (!row.playOnAwake) smoke.Stop();
        for (int i = 0; i < 30; ++i) local.runFrame(1.0f / 60.0f);
        EXPECT_EQ(smoke.particleCount(), row.expected);
    }
}

}  // namespace
}  // namespace ds
