/*
 * Checks when a wheel counts as skidding and that the loop sound, tyre marks and smoke follow that
 * state. The formula test feeds hand-made wheel states to the static functions. The other tests
 * drive a simulated car into a slide, end the slide in different ways, and then look at the sound,
 * mark and smoke components that SkidEffects controls.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/audio/AudioLibrary.h"
#include "platform/audio/AudioSource.h"
#include "platform/vehicle/BodyPause.h"
#include "platform/vehicle/SkidEffects.h"
#include "tests/platform/vehicle/VehicleFixture.h"

namespace ds::test {
namespace {

TEST(SkidEffectsFormulaTest, OnlyGroundedSlidesPastTheThresholdAndFastLockedWheelsSkid) {
    const struct {
        const char* name;
        bool grounded;
        float side, roll;
        bool locked;
        float slip;
    } rows[] = {
        {"taking a bend", true, 4.0f, 20.0f, false, 0.0f},
        {"exactly at the threshold", true, 4.5f, 20.0f, false, 0.0f},
        {"sliding left", true, -6.0f, 20.0f, false, 6.0f},
        {"sliding in the air", false, 9.0f, 20.0f, true, 0.0f},
        {"locked, barely rolling", true, 1.0f, 2.0f, true, 0.0f},
        {"locked, straight on", true, 0.0f, 12.0f, true, 12.0f},
        {"locked, backwards and across", true, 3.0f, -4.0f, true, 5.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CarController::WheelState wheel;
        wheel.grounded = row.grounded;
        wheel.sideSlip = row.side;
        wheel.rollSpeed = row.roll;
        wheel.locked = row.locked;
        // The slide threshold is 4.5, and a locked wheel is held to the lower limit of 3. An
        // unlocked wheel reports the size of its side slip alone, so -6 gives 6. A locked one
        // combines both directions: side 3 and roll -4 give sqrt(9 + 16) = 5, although 3 is under
        // the slide threshold.
        EXPECT_NEAR(SkidEffects::skidSlip(wheel, 4.5f, 3.0f), row.slip, 1e-4f);
    }
    // The share rises linearly from the threshold to full slip and is clamped at both ends: (8.25
    // - 4.5) / (12 - 4.5) = 0.5, and a slip of 30 still gives 1.
    const struct {
        float slip, share;
    } shares[] = {{0, 0}, {4.5f, 0}, {8.25f, 0.5f}, {12, 1}, {30, 1}};
    for (const auto& row : shares) {
        SCOPED_TRACE(row.slip);
        EXPECT_NEAR(SkidEffects::intensityFor(row.slip, 4.5f, 12.0f), row.share, 1e-5f);
    }
}

struct SkidEffectsTest : VehicleFixture {
    // Non-owning pointers to components that live in the fixture's engine.
    struct Rig {
        CarController* car = nullptr;
        SkidEffects* skids = nullptr;
        AudioSource* loop = nullptr;
    };

    /// A car with its skids on a child object, wired as the player's car is.
    Rig skidCar(const Vec3& position = {0.0f, 0.8f, 0.0f}) {
        // car() has already run a second of physics, so the drop onto the springs is over before
        // SkidEffects exists.
        CarController& c = car(position);
        c.object().addComponent<BodyPause>();
        SceneObject& sound = engine.createObject("SkidSound", &c.object());
        auto& source = sound.addComponent<AudioSource>();
        source.clip = AudioClipRef{&audioLibrary(engine).add(AudioClip("test.skid", 0.5f))};
        source.loop = true;
        // The source must stay silent until a skid starts it, or isPlaying() would say nothing
        // about skidding.
        source.playOnAwake = false;
        auto& skids = sound.addComponent<SkidEffects>();
        skids.car = c;
        skids.source = source;
        step();
        return {&c, &skids, &source};
    }

    // Leaves the throttle fully open on return, so the caller must set the next input. The step
    // limit turns a car that cannot reach the speed into a failure instead of an endless loop. The
    // assertion ends only this helper, not the calling test.
    void driveUpTo(CarController& c, float speed) {
        c.setInput({1.0f, 0.0f, 0.0f, 0.0f});
        for (int i = 0; i < 1000 && c.forwardSpeed() < speed; ++i) step();
        ASSERT_GE(c.forwardSpeed(), speed);
    }

    /// Rear handbrake and full lock at 20 m/s, until the skid shows (at most 1 s).
    void handbrakeTurn(const Rig& rig) {
        driveUpTo(*rig.car, 20.0f);
        // The fields are throttle, brake, steer and handbrake, in that order.
        rig.car->setInput({0.0f, 0.0f, 1.0f, 1.0f});
        for (int i = 0; i < 50 && !rig.skids->isSkidding(); ++i) step();
        ASSERT_TRUE(rig.skids->isSkidding());
        // Ten more steps give the marks time to gather points and the smoke time to emit before a
        // test counts them.
        step(10);
    }

    static bool anyEmitting(const SkidEffects& s) {
        for (std::size_t i = 0; i < SkidEffects::kWheelCount; ++i) {
            if (s.mark(i)->emitting) return true;
        }
        return false;
    }
    static bool anySmoking(const SkidEffects& s) {
        for (std::size_t i = 0; i < SkidEffects::kWheelCount; ++i) {
            if (s.smoke(i)->isPlaying()) return true;
        }
        return false;
    }
    static std::size_t markPoints(const SkidEffects& s) {
        std::size_t points = 0;
        for (std::size_t i = 0; i < SkidEffects::kWheelCount; ++i) points += s.mark(i)->pointCount();
        return points;
    }
    // Looks only at what is still being produced. Marks already on the ground may remain, so tests
    // that care compare markPoints() themselves.
    static void expectQuiet(const Rig& rig) {
        EXPECT_FALSE(rig.skids->isSkidding());
        EXPECT_FALSE(rig.loop->isPlaying());
        EXPECT_FALSE(anyEmitting(*rig.skids));
        EXPECT_FALSE(anySmoking(*rig.skids));
    }
};

TEST_F(SkidEffectsTest, DrivingStraightAndTakingAGentleBendNeverSkid) {
    const Rig rig = skidCar();
    rig.car->setInput({1.0f, 0.0f, 0.0f, 0.0f});
    for (int i = 0; i < 400; ++i) {  // 8 s flat out, to 100 km/h and beyond
        step();
        ASSERT_FALSE(rig.skids->isSkidding()) << "step " << i;
    }
    // 25 m/s is 90 km/h. Without this check a car that never moved would pass the loop above.
    ASSERT_GT(rig.car->forwardSpeed(), 25.0f);
    rig.car->setInput({0.3f, 0.0f, 0.3f, 0.0f});
    for (int i = 0; i < 150; ++i) {
        step();
        ASSERT_FALSE(rig.skids->isSkidding()) << "bend step " << i;
    }
    EXPECT_GT(yawDegrees(*rig.car), 15.0f) << "it did turn";
    expectQuiet(rig);
    EXPECT_EQ(markPoints(*rig.skids), 0u);
}

TEST_F(SkidEffectsTest, AHandbrakeTurnSkidsUntilTheSlideEnds) {
    const Rig rig = skidCar();
    handbrakeTurn(rig);
    const SkidEffects& skids = *rig.skids;
    EXPECT_TRUE(rig.loop->isPlaying());
    // Volume and pitch are interpolated between their limits by one and the same share, so the
    // expected values are rebuilt here from the current slip.
    const float share = SkidEffects::intensityFor(skids.slip(), skids.slideThreshold, skids.fullSlip);
    EXPECT_GT(share, 0.0f);
    EXPECT_NEAR(rig.loop->volume, skids.minVolume + (skids.maxVolume - skids.minVolume) * share, 1e-4f);
    EXPECT_NEAR(rig.loop->pitch, skids.minPitch + (skids.maxPitch - skids.minPitch) * share, 1e-4f);
    // The locked rear wheels mark the ground where they touch it, and smoke.
    for (std::size_t i = 2; i < SkidEffects::kWheelCount; ++i) {
        SCOPED_TRACE(i);
        const CarController::WheelState& wheel = rig.car->wheels()[i];
        EXPECT_TRUE(skids.isWheelSkidding(i));
        EXPECT_TRUE(skids.mark(i)->emitting);
        EXPECT_GT(skids.mark(i)->pointCount(), 1u);
        EXPECT_LT(glm::length(skids.mark(i)->transform().position() - wheel.contactPoint), 0.05f);
        EXPECT_TRUE(skids.smoke(i)->isPlaying());
    }
    // The two rear wheels are counted together, so one of them may have no live particle at this
    // moment.
    EXPECT_GT(skids.smoke(2)->particleCount() + skids.smoke(3)->particleCount(), 0u);

    rig.car->setInput({});
    int steps = 0;
    // The limit of 300 steps, 6 s, makes a slide that never ends fail the test rather than hang
    // it.
    while (skids.isSkidding() && steps < 300) {
        step();
        ++steps;
    }
    ASSERT_LT(steps, 300) << "the slide dies out with the handbrake off";
    expectQuiet(rig);
    const std::size_t laid = markPoints(skids);
    EXPECT_GT(laid, 0u) << "the marks stay behind";
    stepFor(1.0f);
    EXPECT_FALSE(skids.isSkidding());
    // Compared with "at most" because old points may fade during the second; only growth would
    // mean new marks.
    EXPECT_LE(markPoints(skids), laid) << "no new marks once the slide ended";
}

TEST_F(SkidEffectsTest, LockedBrakesAtSpeedSkidButNotWhenStanding) {
    const Rig rig = skidCar();
    // The wheels are locked but not rolling, so there is no slip to report.
    rig.car->setInput({0.0f, 0.0f, 0.0f, 1.0f});
    stepFor(0.5f);
    EXPECT_FALSE(rig.skids->isSkidding()) << "a handbrake held at a standstill";
    driveUpTo(*rig.car, 20.0f);
    rig.car->setInput({0.0f, 1.0f, 0.0f, 0.0f});
    for (int i = 0; i < 25 && !rig.skids->isSkidding(); ++i) step();  // the nose dips, the rear lightens
    EXPECT_TRUE(rig.skids->isSkidding());
    EXPECT_TRUE(rig.loop->isPlaying());
    // The heading has not turned, so the skid comes from the locked wheels and not from a sideways
    // slide.
    EXPECT_NEAR(rig.car->transform().right().x, 1.0f, 1e-3f) << "straight on: no sideways slide";
}

TEST_F(SkidEffectsTest, APausedHeldOrDisabledCarFallsSilentMidSkid) {
    const struct {
        const char* name;
        std::function<void(const Rig&)> stop;
    } rows[] = {
        {"body pause", [](const Rig& r) { r.car->object().getComponent<BodyPause>()->Pause(); }},
        // How the race holds the car before the start.
        {"kinematic body", [](const Rig& r) { r.car->object().getComponent<RigidBody>()->isKinematic = true; }},
        {"disabled", [](const Rig& r) { r.skids->setEnabled(false); }},
        // The pause menu stops time; the engine keeps its note, but nothing slides.
        {"time stands still", [this](const Rig&) { engine.time().setTimeScale(0.0f); }},
    };
    float x = 0.0f;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Rig rig = skidCar({x, 0.8f, 0.0f});
        // Earlier cars stay in the world, so each new one starts 60 m further along x, clear of
        // them.
        x += 60.0f;
        handbrakeTurn(rig);
        ASSERT_TRUE(rig.loop->isPlaying());
        row.stop(rig);
        step();
        expectQuiet(rig);
        const std::size_t laid = markPoints(*rig.skids);
        // A second look after one more second catches a skid that starts again or marks that keep
        // growing.
        stepFor(1.0f);
        expectQuiet(rig);
        EXPECT_EQ(markPoints(*rig.skids), laid);
        rig.car->setInput({});
        // All rows share one engine, so a stopped clock must not carry over to whatever runs next.
        engine.time().setTimeScale(1.0f);
    }
}

}  // namespace
}  // namespace ds::test
