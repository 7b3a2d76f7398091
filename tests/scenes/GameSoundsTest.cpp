/*
 * Fetches the listed game sounds from an engine by name and checks their samples for length,
 * finite values and loudness.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/audio/AudioClip.h"
#include "platform/core/Engine.h"
#include "scenes/GameSounds.h"

namespace scenes {
namespace {

TEST(GameSoundsTest, EverySoundIsMadeAtItsStatedLengthAudibleAndInRange) {
    using G = GameSounds;
    ds::Engine engine;
    constexpr std::string_view names[] = {
        G::kEngine,   G::kSkid,          G::kBoost,          G::kTimeAlarm, G::kMenuMusic0, G::kMenuMusic1,
        G::kCountdown, G::kCollision,    G::kObstaclePassed, G::kTargetDestroyed, G::kRespawn, G::kPause,
        G::kButton,   G::kBooster,       G::kClick,          G::kSelect,    G::kCustomize, G::kCarChange,
        G::kBuy,      G::kError,
    };
    for (std::string_view name : names) {
        SCOPED_TRACE(name);
        const ds::AudioClip* clip = G::clip(engine, name).target;
        // Ends the test at once, because the lines below read through the pointer.
        ASSERT_NE(clip, nullptr);
        ASSERT_TRUE(clip->hasSamples());
        const auto samples = clip->samples();
        // A half-second clip at 48000 Hz, say, must hold 24000 samples, give or take one for
        // rounding.
        EXPECT_NEAR(static_cast<double>(samples.size()), static_cast<double>(clip->lengthSeconds()) * clip->sampleRateHz(), 1.0);
        float peak = 0.0f;
        // Tracked apart from the peak, because std::max keeps the old peak when compared with NaN
        // and would hide it.
        bool finite = true;
        for (float sample : samples) {
            finite = finite && std::isfinite(sample);
            peak = std::max(peak, std::abs(sample));
        }
        EXPECT_TRUE(finite);
        // A silent or barely audible clip fails here.
        EXPECT_GT(peak, 0.2f);
        EXPECT_LE(peak, 0.9f) << "room left for several sounds at once";
    }
    // The countdown is timed to the start display: a beep a second, "go" at 3 s.
    EXPECT_GE(G::clip(engine, G::kCountdown).target->lengthSeconds(), 3.5f);
}

}  // namespace
}  // namespace scenes
