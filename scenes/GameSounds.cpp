#include "scenes/SceneBuilders.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio/AudioLibrary.h"

namespace scenes {

namespace {

/// A short tone sweeping from one pitch to another with a soft end: the game's own sounds.
ds::AudioClip sweep(std::string name, float fromHz, float toHz, float seconds) {
    constexpr int kRate = 22050;
    const auto count = static_cast<std::size_t>(seconds * kRate);
    std::vector<float> samples(count);
    double phase = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(count);
        const float hz = fromHz + (toHz - fromHz) * t;
        phase += 2.0 * std::numbers::pi * hz / kRate;
        samples[i] = 0.4f * (1.0f - t) * static_cast<float>(std::sin(phase));
    }
    return ds::AudioClip(std::move(name), std::move(samples), kRate);
}

}  // namespace

void addGameSounds() {
    ds::AudioLibrary& library = ds::audioLibrary();
    library.add(sweep("buy", 660.0f, 1320.0f, 0.25f));
    library.add(sweep("error", 220.0f, 110.0f, 0.3f));
}

}  // namespace scenes
