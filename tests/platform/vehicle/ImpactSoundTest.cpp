/*
 * Checks when a collision makes a knock and how loud it is. Hand-made collisions are passed
 * straight to the component's hook, with no physics contact needed, and the one-shots played on
 * the car's audio source are counted.
 */
#include <gtest/gtest.h>

#include "platform/audio/AudioLibrary.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/physics/Collision.h"
#include "platform/vehicle/ImpactSound.h"
#include "tests/platform/vehicle/VehicleFixture.h"

namespace ds::test {
namespace {

using ImpactSoundTest = VehicleFixture;

Collision hit(const Vec3& relativeVelocity, const Vec3& normal) {
    Collision contact;
    contact.relativeVelocity = relativeVelocity;
    contact.contacts.push_back(ContactPoint{kVec3Zero, normal, 0.0f});
    return contact;
}

TEST_F(ImpactSoundTest, KnocksOnHardHitsOnlyLouderTheHarderAndNotInARattle) {
    CarController& c = car();
    auto& source = c.object().addComponent<AudioSource>();
    source.playOnAwake = false;
    auto& knock = c.object().addComponent<ImpactSound>();
    knock.clip = AudioClipRef{&audioLibrary(engine).add(AudioClip("test.knock", 0.4f))};
    step();
    // The normal points back at the car, so only the z part of a velocity counts as impact.
    // Scraping at (20, 0, 1) hits with just 1 m/s.
    const Vec3 wall{0.0f, 0.0f, -1.0f};

    const struct {
        const char* name;
        Vec3 velocity;
        int knocks;  // one-shots so far
        float volume;
    } rows[] = {
        {"a nudge is silent", {0.0f, 0.0f, 2.0f}, 0, 0.0f},
        {"scraping along the wall is silent", {20.0f, 0.0f, 1.0f}, 0, 0.0f},
        {"a hard hit knocks at full volume", {0.0f, 0.0f, 20.0f}, 1, 1.0f},
        {"a second hit at once is the same knock", {0.0f, 0.0f, 20.0f}, 1, 1.0f},
    };
    // The rows share one component and no time passes between them, so the order matters: the last
    // hit is dropped because the third has just knocked.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        HookDispatch::collisionEnter(knock, hit(row.velocity, wall));
        EXPECT_EQ(source.oneShotCount(), row.knocks);
    }
    // Half a second is enough for the next hit to count as a new knock.
    stepFor(0.5f);
    HookDispatch::collisionEnter(knock, hit({0.0f, 0.0f, 9.5f}, wall));
    EXPECT_EQ(source.oneShotCount(), 2);
    // With limits of 4 and 15, as in the next check, 9.5 is halfway: 5.5 / 11 = 0.5. The expected
    // 0.625 is halfway between 0.25 and 1, so a plain ramp from 0 to 1 would fail.
    EXPECT_NEAR(ImpactSound::volumeFor(9.5f, knock.minImpactSpeed, knock.fullImpactSpeed), 0.625f, 1e-4f);
    EXPECT_LT(ImpactSound::volumeFor(9.5f, 4.0f, 15.0f), ImpactSound::volumeFor(14.0f, 4.0f, 15.0f));
}

}  // namespace
}  // namespace ds::test
