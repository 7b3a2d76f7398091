/*
 * Checks how engine speed and throttle become sound. The pitch formula is tested alone, then the
 * component is put on a car next to an audio source, where it writes the source's pitch and volume
 * and starts and stops its loop.
 */
#include <gtest/gtest.h>

#include "platform/audio/AudioLibrary.h"
#include "platform/audio/AudioSource.h"
#include "platform/vehicle/EngineSound.h"
#include "tests/platform/vehicle/VehicleFixture.h"

namespace ds::test {
namespace {

TEST(EngineSoundFormulaTest, PitchFollowsRpmBetweenIdleAndRedline) {
    // 3850 is midway between 900 and 6800, so the pitch is midway between 0.6 and 2.0. Outside
    // that range it stays at the nearer end.
    const struct {
        float rpm, pitch;
    } rows[] = {{900, 0.6f}, {500, 0.6f}, {3850, 1.3f}, {6800, 2.0f}, {9000, 2.0f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rpm);
        EXPECT_NEAR(EngineSound::pitchFor(row.rpm, 900.0f, 6800.0f, 0.6f, 2.0f), row.pitch, 1e-5f);
    }
    EXPECT_FLOAT_EQ(EngineSound::pitchFor(3000.0f, 900.0f, 900.0f, 0.6f, 2.0f), 0.6f);  // no range
}

using EngineSoundTest = VehicleFixture;

TEST_F(EngineSoundTest, SetsTheSourcesPitchAndVolumeFromTheCar) {
    CarController& c = car();
    auto& source = c.object().addComponent<AudioSource>();
    source.playOnAwake = false;
    auto& sound = c.object().addComponent<EngineSound>();
    step();
    EXPECT_NEAR(source.pitch, sound.idlePitch, 1e-4f);
    EXPECT_NEAR(source.volume, sound.idleVolume, 1e-4f);
    c.setInput({1.0f, 0.0f, 0.0f, 0.0f});
    stepFor(2.0f);
    // With a 900..6800 range, 1e-4 of pitch is about 0.4 rpm, so an engine speed left over from an
    // earlier step would fail while the car accelerates.
    EXPECT_NEAR(source.pitch, EngineSound::pitchFor(c.engineRpm(), c.idleRpm, c.redlineRpm, 0.6f, 2.0f), 1e-4f);
    EXPECT_GT(source.pitch, sound.idlePitch);
    EXPECT_FLOAT_EQ(source.volume, sound.throttleVolume);
}

TEST_F(EngineSoundTest, PlaysTheLoopWhileEnabledAndFallsSilentWhenDisabled) {
    CarController& c = car();
    auto& source = c.object().addComponent<AudioSource>();
    source.clip = AudioClipRef{&audioLibrary(engine).add(AudioClip("test.engine", 0.5f))};
    source.loop = true;
    // With this off, the source does not start by itself and the playing checked below comes from
    // EngineSound.
    source.playOnAwake = false;
    auto& sound = c.object().addComponent<EngineSound>();
    step();
    EXPECT_TRUE(source.isPlaying());
    sound.setEnabled(false);  // the finish line and the time-up do this
    EXPECT_FALSE(source.isPlaying());
    // Further steps must not start the loop again while the component is disabled.
    stepFor(0.5f);
    EXPECT_FALSE(source.isPlaying());
    sound.setEnabled(true);
    EXPECT_TRUE(source.isPlaying());
}

}  // namespace
}  // namespace ds::test
