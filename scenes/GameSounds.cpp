#include "scenes/GameSounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/audio/AudioLibrary.h"
#include "platform/core/Assert.h"
#include "scenes/SceneBuilders.h"
#include "scenes/SoundSynth.h"

namespace scenes {

namespace {

using S = SoundSynth;
using Samples = std::vector<float>;
constexpr double kRate = S::kRateHz;

double timeAt(std::size_t i) { return static_cast<double>(i) / kRate; }
float decay(double t, double seconds) { return static_cast<float>(std::exp(-t / seconds)); }

// --- Loops: every periodic part repeats a whole number of times per loop, so it has no seam. ---

/// A four-stroke engine: an 80 Hz firing note with rich harmonics, a half-order lope and a breath of
/// combustion noise on each firing. EngineSound and the AI cars move it from idle to red line by pitch.
constexpr double kEngineSeconds = 0.5;  // 40 firings, 20 half-order cycles
Samples engineLoop() {
    constexpr double kFiringHz = 80.0;
    Samples out(S::frames(kEngineSeconds));
    constexpr std::array<float, 8> amplitude{1.0f, 0.62f, 0.45f, 0.30f, 0.22f, 0.15f, 0.10f, 0.07f};
    constexpr std::array<double, 8> phase{0.0, 0.13, 0.37, 0.71, 0.29, 0.83, 0.51, 0.07};
    SynthNoise noise(11);
    OnePole rumble(1200.0f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = timeAt(i);
        float sample = 0.0f;
        for (std::size_t k = 0; k < amplitude.size(); ++k) {
            sample += amplitude[k] * S::sine(kFiringHz * static_cast<double>(k + 1) * t + phase[k]);
        }
        sample += 0.55f * S::sine(kFiringHz * 0.5 * t);
        const float pulse = 0.5f + 0.5f * S::sine(kFiringHz * t);
        sample += 1.2f * pulse * pulse * pulse * rumble.low(noise.next());
        out[i] = std::tanh(0.6f * sample);
    }
    S::normalize(out, 0.6f);
    return out;
}

/// Tyres sliding: a wavering squeal over hiss.
constexpr double kSkidSeconds = 1.0;
Samples skidLoop() {
    Samples out(S::frames(kSkidSeconds));
    SynthNoise noise(23);
    OnePole bright(5000.0f);
    OnePole dull(1500.0f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = timeAt(i);
        // 1050 Hz swaying ±40 Hz six times a second; the phase of the sway is its integral.
        const double cycles = 1050.0 * t + 40.0 / (2.0 * 3.14159265358979 * 6.0) * S::sine(6.0 * t);
        const float squeal = S::sine(cycles) + 0.3f * S::sine(2.0 * cycles);
        const float tremolo = 0.8f + 0.2f * S::sine(11.0 * t);
        const float white = noise.next();
        const float hiss = bright.low(white) - dull.low(white);
        out[i] = 0.7f * tremolo * squeal + 0.9f * hiss;
    }
    S::normalize(out, 0.45f);
    return out;
}

/// The boost: a roaring rush with a low drone and a thin turbine whine.
constexpr double kBoostSeconds = 2.0;
Samples boostLoop() {
    Samples out(S::frames(kBoostSeconds));
    SynthNoise noise(37);
    OnePole roar(420.0f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = timeAt(i);
        const float throb = 0.85f + 0.15f * S::sine(8.0 * t);
        out[i] = throb * 2.2f * roar.low(noise.next()) + 0.35f * S::sine(55.0 * t) + 0.25f * S::sine(110.0 * t) +
                 0.08f * S::sine(1760.0 * t);
    }
    S::normalize(out, 0.55f);
    return out;
}

/// The clock's last seconds: a double tick once a second.
constexpr double kAlarmSeconds = 1.0;
Samples timeAlarm() {
    Samples out(S::frames(kAlarmSeconds));
    S::Instrument beep{{1.0f, 0.0f, 0.2f}, 0.002f, 12.0f, 0.02f};
    S::addNote(out, 0.0, 0.06, 1568.0f, 1.0f, beep, true);
    S::addNote(out, 0.14, 0.06, 1568.0f, 0.8f, beep, true);
    S::normalize(out, 0.5f);
    return out;
}

// --- Music: four bars of chords, bass, a plucked arpeggio, a melody and light drums. ---

struct MelodyNote {
    double beat;
    double beats;
    int midi;
};

struct Song {
    double beatsPerMinute;
    std::array<std::array<int, 3>, 4> chords;  // one per bar, MIDI notes around middle C
    std::array<int, 4> roots;                  // bass notes
    std::vector<MelodyNote> melody;
    bool backbeat;                             // a snare on beats 2 and 4
};

void addKick(Samples& out, double at, float gain) {
    const std::size_t start = S::frames(at);
    double cycles = 0.0;
    for (std::size_t i = 0; i < S::frames(0.25); ++i) {
        const double t = timeAt(i);
        cycles += (45.0 + 75.0 * std::exp(-t / 0.03)) / kRate;
        out[(start + i) % out.size()] += gain * decay(t, 0.07) * S::sine(cycles);
    }
}

void addNoiseHit(Samples& out, double at, double seconds, float cutoffHz, float gain, std::uint32_t seed,
                 float toneHz = 0.0f) {
    const std::size_t start = S::frames(at);
    SynthNoise noise(seed);
    OnePole filter(cutoffHz);
    for (std::size_t i = 0; i < S::frames(seconds * 5.0); ++i) {
        const double t = timeAt(i);
        float sample = filter.high(noise.next());
        if (toneHz > 0.0f) sample = 0.6f * sample + 0.5f * S::sine(toneHz * t);
        out[(start + i) % out.size()] += gain * decay(t, seconds) * sample;
    }
}

double songSeconds(const Song& song) { return 16.0 * 60.0 / song.beatsPerMinute; }

Samples music(const Song& song) {
    const double beat = 60.0 / song.beatsPerMinute;
    Samples out(S::frames(songSeconds(song)));
    const S::Instrument pad{{1.0f, 0.35f, 0.15f, 0.05f}, 0.25f, 0.15f, 0.5f};
    const S::Instrument bass{{1.0f, 0.6f, 0.3f, 0.15f}, 0.005f, 3.0f, 0.08f};
    const S::Instrument bell{{1.0f, 0.0f, 0.25f, 0.0f, 0.08f}, 0.003f, 5.0f, 0.12f};
    const S::Instrument lead{{1.0f, 0.25f, 0.12f, 0.04f}, 0.02f, 1.2f, 0.15f};
    constexpr std::array<double, 4> bassBeats{0.0, 1.5, 2.0, 3.5};
    constexpr std::array<std::size_t, 8> arpeggio{0, 1, 2, 1, 0, 1, 2, 1};

    for (std::size_t bar = 0; bar < 4; ++bar) {
        const double barStart = static_cast<double>(bar) * 4.0 * beat;
        for (int note : song.chords[bar]) S::addNote(out, barStart, 4.0 * beat, S::noteHz(note), 0.12f, pad, true);
        for (double b : bassBeats) {
            S::addNote(out, barStart + b * beat, 0.45 * beat, S::noteHz(song.roots[bar]), 0.35f, bass, true);
        }
        for (std::size_t e = 0; e < arpeggio.size(); ++e) {
            const int note = song.chords[bar][arpeggio[e]] + 12;
            S::addNote(out, barStart + static_cast<double>(e) * 0.5 * beat, 0.4 * beat, S::noteHz(note), 0.08f, bell,
                       true);
        }
        for (int b = 0; b < 4; ++b) {
            const double at = barStart + b * beat;
            if (b % 2 == 0 || !song.backbeat) addKick(out, at, b % 2 == 0 ? 0.5f : 0.3f);
            if (song.backbeat && b % 2 == 1) addNoiseHit(out, at, 0.06, 1500.0f, 0.22f, 101u + static_cast<std::uint32_t>(b), 190.0f);
            addNoiseHit(out, at + 0.5 * beat, 0.015, 6000.0f, 0.10f, 211u + static_cast<std::uint32_t>(b));
        }
    }
    for (const MelodyNote& note : song.melody) {
        S::addNote(out, note.beat * beat, note.beats * beat * 0.9, S::noteHz(note.midi), 0.16f, lead, true);
    }
    S::normalize(out, 0.45f);
    return out;
}

/// Bright and driving: C, G, A minor, F.
Song menuSong0() {
    return Song{116.0,
                {{{60, 64, 67}, {59, 62, 67}, {57, 60, 64}, {57, 60, 65}}},
                {36, 43, 45, 41},
                {{0, 1, 72},   {1, 0.5, 74},  {1.5, 0.5, 76}, {2, 1.5, 79},  {3.5, 0.5, 76},
                 {4, 1, 74},   {5, 0.5, 71},  {5.5, 0.5, 74}, {6, 2, 79},    {8, 1, 76},
                 {9, 0.5, 72}, {9.5, 0.5, 76}, {10, 1.5, 81}, {11.5, 0.5, 79}, {12, 1, 77},
                 {13, 1, 76},  {14, 1, 74},   {15, 1, 72}},
                true};
}

/// Calmer, for the garage: A minor, F, C, G.
Song menuSong1() {
    return Song{96.0,
                {{{57, 60, 64}, {57, 60, 65}, {55, 60, 64}, {55, 59, 62}}},
                {45, 41, 36, 43},
                {{0, 1.5, 76}, {1.5, 0.5, 74}, {2, 2, 72}, {4, 1.5, 72}, {5.5, 0.5, 74}, {6, 2, 69},
                 {8, 1, 67}, {9, 1, 72}, {10, 2, 76}, {12, 1.5, 74}, {13.5, 0.5, 72}, {14, 2, 71}},
                false};
}

// --- One-shots ---

/// A short blip of `hz` with a touch of click at its front.
double blipSeconds(double seconds) { return seconds + 0.03; }
Samples blip(float hz, double seconds, float brightness = 0.3f) {
    Samples out(S::frames(blipSeconds(seconds)));
    S::addNote(out, 0.0, seconds, hz, 1.0f, S::Instrument{{1.0f, brightness, 0.1f}, 0.002f, 25.0f, 0.02f}, false);
    addNoiseHit(out, 0.0, 0.002, 4000.0f, 0.3f, 7u);
    S::normalize(out, 0.4f);
    return out;
}

/// Notes one after another, each `step` seconds, ringing on a little.
double phraseSeconds(std::size_t notes, double step) { return step * static_cast<double>(notes) + 0.2; }
Samples phrase(std::vector<int> midi, double step, float peak, float brightness = 0.25f) {
    Samples out(S::frames(phraseSeconds(midi.size(), step)));
    const S::Instrument chime{{1.0f, brightness, 0.2f, 0.0f, 0.05f}, 0.003f, 6.0f, 0.1f};
    double at = 0.0;
    for (int note : midi) {
        S::addNote(out, at, step * 1.2, S::noteHz(note), 1.0f, chime, false);
        at += step;
    }
    S::normalize(out, peak);
    return out;
}

/// A tone gliding from one pitch to another over `seconds`, optionally over noise.
Samples glide(float fromHz, float toHz, double seconds, float noiseShare, float peak, std::uint32_t seed) {
    Samples out(S::frames(seconds));
    SynthNoise noise(seed);
    OnePole filter(2500.0f);
    double cycles = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double share = static_cast<double>(i) / static_cast<double>(out.size());
        cycles += (fromHz + (toHz - fromHz) * share) / kRate;
        const float envelope = static_cast<float>(std::min(share * 20.0, 1.0) * (1.0 - share));
        out[i] = envelope * ((1.0f - noiseShare) * (S::sine(cycles) + 0.3f * S::sine(2.0 * cycles)) +
                             noiseShare * 2.0f * filter.low(noise.next()));
    }
    S::normalize(out, peak);
    return out;
}

/// A hard knock: a falling thump, crunch and the ring of bent metal.
constexpr double kCollisionSeconds = 0.5;
Samples collision() {
    Samples out(S::frames(kCollisionSeconds));
    SynthNoise noise(53);
    OnePole crunch(2000.0f);
    double cycles = 0.0;
    constexpr std::array<double, 4> metal{317.0, 491.0, 788.0, 1130.0};
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = timeAt(i);
        cycles += (40.0 + 50.0 * std::exp(-t / 0.05)) / kRate;
        float sample = 0.9f * decay(t, 0.08) * S::sine(cycles) + 1.4f * decay(t, 0.04) * crunch.low(noise.next());
        for (double hz : metal) sample += 0.12f * decay(t, 0.12) * S::sine(hz * t);
        out[i] = sample;
    }
    S::normalize(out, 0.8f);
    return out;
}

/// A target going to pieces: a deep burst that crumbles.
constexpr double kTargetSeconds = 0.7;
Samples targetDestroyed() {
    Samples out(S::frames(kTargetSeconds));
    SynthNoise noise(71);
    OnePole body(900.0f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = timeAt(i);
        const float grain = 0.6f + 0.4f * S::sine(23.0 * t);
        out[i] = 2.0f * grain * decay(t, 0.18) * body.low(noise.next()) + 0.6f * decay(t, 0.1) * S::sine(60.0 * t);
    }
    S::normalize(out, 0.7f);
    return out;
}

/// Three beeps a second apart, then a higher, longer "go", in step with the start countdown.
constexpr double kCountdownSeconds = 3.7;
Samples countdown() {
    Samples out(S::frames(kCountdownSeconds));
    const S::Instrument beep{{1.0f, 0.3f, 0.1f}, 0.004f, 4.0f, 0.05f};
    for (int i = 0; i < 3; ++i) S::addNote(out, i, 0.18, 880.0f, 0.8f, beep, false);
    S::addNote(out, 3.0, 0.5, 1760.0f, 0.7f, beep, false);
    S::addNote(out, 3.0, 0.5, 880.0f, 0.5f, beep, false);
    S::normalize(out, 0.6f);
    return out;
}

/// Adds a clip of `seconds` whose samples `make` makes when it is first heard.
void add(ds::AudioLibrary& library, std::string_view name, double seconds, ds::AudioClip::SampleMaker make) {
    const auto length = static_cast<float>(static_cast<double>(S::frames(seconds)) / kRate);
    library.add(ds::AudioClip(std::string(name), length, S::kRateHz, std::move(make)));
}

void addPhrase(ds::AudioLibrary& library, std::string_view name, std::vector<int> midi, double step, float peak, float brightness = 0.25f) {
    const double seconds = phraseSeconds(midi.size(), step);
    add(library, name, seconds, [midi = std::move(midi), step, peak, brightness] { return phrase(midi, step, peak, brightness); });
}

void addBlip(ds::AudioLibrary& library, std::string_view name, float hz, double seconds) {
    add(library, name, blipSeconds(seconds), [hz, seconds] { return blip(hz, seconds); });
}

}  // namespace

ds::AudioClipRef GameSounds::clip(ds::Engine& engine, std::string_view name) {
    addGameSounds(engine);  // templates are also built without the game's scenes (tests)
    const ds::AudioClip* found = ds::audioLibrary(engine).find(name);
    DS_ASSERT(found != nullptr, "name a sound that addGameSounds() makes");
    return ds::AudioClipRef{found};
}

void addGameSounds(ds::Engine& engine) {
    using G = GameSounds;
    // The library lives as long as the engine: the clips are added once, and their samples are
    // only made when a device first plays them.
    ds::AudioLibrary& library = ds::audioLibrary(engine);
    if (library.find(G::kEngine) != nullptr) return;
    add(library, G::kEngine, kEngineSeconds, engineLoop);
    add(library, G::kSkid, kSkidSeconds, skidLoop);
    add(library, G::kBoost, kBoostSeconds, boostLoop);
    add(library, G::kTimeAlarm, kAlarmSeconds, timeAlarm);
    add(library, G::kMenuMusic0, songSeconds(menuSong0()), [] { return music(menuSong0()); });
    add(library, G::kMenuMusic1, songSeconds(menuSong1()), [] { return music(menuSong1()); });

    add(library, G::kCountdown, kCountdownSeconds, countdown);
    add(library, G::kCollision, kCollisionSeconds, collision);
    addPhrase(library, G::kObstaclePassed, {88, 93}, 0.07, 0.4f);
    add(library, G::kTargetDestroyed, kTargetSeconds, targetDestroyed);
    addPhrase(library, G::kRespawn, {72, 76, 79, 84}, 0.07, 0.45f, 0.1f);

    addPhrase(library, G::kPause, {81, 78}, 0.09, 0.4f);  // a minor third falling: the race holds
    addBlip(library, G::kButton, 1046.5f, 0.05);
    add(library, G::kBooster, 0.4, [] { return glide(300.0f, 1200.0f, 0.4, 0.35f, 0.5f, 83); });
    addBlip(library, G::kClick, 880.0f, 0.05);
    addPhrase(library, G::kSelect, {83, 88}, 0.05, 0.4f);
    addPhrase(library, G::kCustomize, {79, 86}, 0.06, 0.35f, 0.05f);
    add(library, G::kCarChange, 0.14, [] { return glide(440.0f, 660.0f, 0.14, 0.5f, 0.35f, 89); });
    addPhrase(library, G::kBuy, {84, 88, 91, 96}, 0.06, 0.45f);
    addPhrase(library, G::kError, {57, 54}, 0.13, 0.4f, 0.9f);
}

}  // namespace scenes
