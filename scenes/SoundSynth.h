#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace scenes {

/// Building blocks of the game's own sounds (no sound file ships with the game): a sine table,
/// notes with an envelope mixed into a buffer, seeded noise and a one-pole filter. Mono samples
/// in -1..1 at kRateHz; the same calls make the same samples on every run.
class SoundSynth {
public:
    static constexpr int kRateHz = 22050;

    /// A note's timbre and envelope: harmonic amplitudes (1st, 2nd, ...), a linear attack, an
    /// exponential fall while the note is held, and a linear release after it.
    struct Instrument {
        std::array<float, 6> harmonics{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        float attackSeconds = 0.005f;
        float decayPerSecond = 0.0f;
        float releaseSeconds = 0.05f;
    };

    static std::size_t frames(double seconds);
    /// sin(2π × `cycles`), from a table: synthesis calls it millions of times.
    static float sine(double cycles);
    /// Hz of MIDI note `midi` (69 is A4, 440 Hz).
    static float noteHz(int midi);

    /// Adds a note of `hz` from `startSeconds`, held `lengthSeconds`, then released. With `wrap`,
    /// what rings past the end of `out` continues at its start, so a loop has no seam.
    static void addNote(std::vector<float>& out, double startSeconds, double lengthSeconds, float hz, float gain,
                        const Instrument& instrument, bool wrap);
    /// Scales `out` so its loudest sample is `peak`.
    static void normalize(std::vector<float>& out, float peak);
};

/// Seeded white noise in -1..1.
class SynthNoise {
public:
    explicit SynthNoise(std::uint32_t seed) : m_state(seed != 0 ? seed : 1u) {}
    float next();

private:
    std::uint32_t m_state;
};

/// A one-pole low-pass filter; its high-pass is what the low-pass takes out.
class OnePole {
public:
    explicit OnePole(float cutoffHz);
    float low(float x);
    float high(float x) { return x - low(x); }

private:
    float m_coefficient = 0.0f;
    float m_state = 0.0f;
};

}  // namespace scenes
