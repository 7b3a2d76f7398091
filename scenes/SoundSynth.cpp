/*
 * Synthesises notes into a mono buffer by summing sine harmonics under an attack, decay and
 * release envelope. addNote adds to what the buffer already holds, so notes can overlap, and the
 * sum may pass 1 until normalize scales it after the last note. SynthNoise and OnePole carry state
 * from one sample to the next, so their output depends on the order of calls.
 */
#include "scenes/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace scenes {

namespace {
constexpr std::size_t kTableSize = 4096;

// The extra last entry closes the turn, so interpolating from index 4095 can read index + 1
// without wrapping.
const std::array<float, kTableSize + 1>& sineTable() {
    static const std::array<float, kTableSize + 1> table = [] {
        std::array<float, kTableSize + 1> made{};
        for (std::size_t i = 0; i <= kTableSize; ++i) {
            made[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / kTableSize));
        }
        return made;
    }();
    return table;
}
}  // namespace

std::size_t SoundSynth::frames(double seconds) {
    return seconds > 0.0 ? static_cast<std::size_t>(std::lround(seconds * kRateHz)) : 0;
}

float SoundSynth::sine(double cycles) {
    const double position = (cycles - std::floor(cycles)) * static_cast<double>(kTableSize);
    // Rounding can lift a tiny negative `cycles` to position 4096; index 4095 with a share of 1
    // then still reads the last entry.
    const auto index = std::min(static_cast<std::size_t>(position), kTableSize - 1);
    const float share = static_cast<float>(position - static_cast<double>(index));
    const auto& table = sineTable();
    return table[index] + (table[index + 1] - table[index]) * share;
}

float SoundSynth::noteHz(int midi) { return 440.0f * std::exp2(static_cast<float>(midi - 69) / 12.0f); }

void SoundSynth::addNote(std::vector<float>& out, double startSeconds, double lengthSeconds, float hz, float gain,
                         const Instrument& instrument, bool wrap) {
    if (out.empty()) return;
    const std::size_t start = frames(startSeconds);
    const std::size_t held = frames(lengthSeconds);
    const std::size_t total = held + frames(instrument.releaseSeconds);
    // The 0.1 ms floor keeps a zero attack from dividing 0 by 0 at the first sample.
    const double attack = std::max(static_cast<double>(instrument.attackSeconds), 1e-4);
    const double release = std::max(static_cast<double>(instrument.releaseSeconds), 1e-4);
    float heldLevel = 1.0f;
    for (std::size_t i = 0; i < total; ++i) {
        std::size_t at = start + i;
        if (at >= out.size()) {
            if (!wrap) break;
            // Modulo, since a long tail may go round a short buffer more than once.
            at %= out.size();
        }
        const double t = static_cast<double>(i) / kRateHz;
        float level = static_cast<float>(std::min(t / attack, 1.0)) *
                      std::exp(-instrument.decayPerSecond * static_cast<float>(std::min(t, lengthSeconds)));
        // The release fades from the last held level, so a note without decay, let go halfway
        // through its attack, falls from about 0.5 without a jump.
        if (i < held) {
            heldLevel = level;
        } else {
            level = heldLevel * static_cast<float>(std::max(0.0, 1.0 - (t - lengthSeconds) / release));
        }
        float sample = 0.0f;
        for (std::size_t k = 0; k < instrument.harmonics.size(); ++k) {
            if (instrument.harmonics[k] != 0.0f) {
                sample += instrument.harmonics[k] * sine(static_cast<double>(hz) * static_cast<double>(k + 1) * t);
            }
        }
        out[at] += gain * level * sample;
    }
}

void SoundSynth::normalize(std::vector<float>& out, float peak) {
    float loudest = 0.0f;
    for (float sample : out) loudest = std::max(loudest, std::abs(sample));
    if (loudest <= 0.0f) return;
    const float scale = peak / loudest;
    for (float& sample : out) sample *= scale;
}

float SynthNoise::next() {
    // xorshift32: fast, seeded, and good enough to hear as noise.
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return static_cast<float>(m_state) / 2147483648.0f - 1.0f;
}

OnePole::OnePole(float cutoffHz)
    : m_coefficient(1.0f - std::exp(-2.0f * std::numbers::pi_v<float> * cutoffHz / SoundSynth::kRateHz)) {}

// Each call advances the filter, and high() calls this too, so use only one of them per sample.
float OnePole::low(float x) {
    m_state += m_coefficient * (x - m_state);
    return m_state;
}

}  // namespace scenes
