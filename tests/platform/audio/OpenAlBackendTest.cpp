/*
 * Submits mixes of voices to an OpenAL backend opened on a loopback device and measures the sound
 * that comes back. The fixture opens a fresh backend for each test, voice() fills in a looping
 * tone, submit() wraps voices and a listener into one mix, and render() pulls stereo samples and
 * reduces them to levels. Playback moves on only as samples are rendered, so a test submits,
 * renders and then checks offsets, levels and source counts. The last test drives its own backend
 * through an AudioSystem and an engine instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "platform/audio/AudioLibrary.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/al/OpenAlBackend.h"
#include "platform/core/Engine.h"
#include "tests/support/AllocationCounter.h"

namespace ds::test {

namespace {

constexpr int kRate = 44100;

/// A steady 440 Hz tone, loud enough to measure and quiet enough never to clip when doubled.
std::vector<float> toneSamples(float seconds, float amplitude = 0.3f) {
    std::vector<float> samples(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        samples[i] = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * 440.0 * t));
    }
    return samples;
}

// A sine of amplitude 0.3 has an RMS of 0.3 / √2, about 0.21, before any panning or gain, which is
// the scale to read the tests' thresholds of 0.05 and 0.1 against.
struct Levels {
    double left = 0.0;   // RMS
    double right = 0.0;  // RMS
    float peak = 0.0f;
};

}  // namespace

/// A loopback device: the mix is rendered into memory and measured, with no sound card.
class OpenAlBackendTest : public testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test goes on with a null
    // backend.
    void SetUp() override {
        auto opened = OpenAlBackend::openLoopback(kRate);
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        backend = std::move(opened).value();
    }

    // The clip is held by pointer, so the fixture's tone has to outlive the mixes that name it.
    // With the default blend of 0 the voice is flat and its position has no effect.
    AudioVoice voice(std::uint64_t id, Vec3 position = kVec3Zero, float spatialBlend = 0.0f) const {
        AudioVoice v;
        v.id = id;
        v.clip = &tone;
        v.gain = 1.0f;
        v.pitch = 1.0f;
        v.loop = true;
        v.spatialBlend = spatialBlend;
        v.position = position;
        return v;
    }

    void submit(std::vector<AudioVoice> voices, bool held = false, Vec3 ears = kVec3Zero,
                Quat facing = kQuatIdentity) {
        AudioMix mix;
        mix.voices = voices;
        mix.held = held;
        mix.hasListener = true;
        mix.listenerPosition = ears;
        mix.listenerRotation = facing;
        backend->submit(mix);
    }

    // Asks for interleaved stereo, two floats to a frame: 0.25 s is 11025 frames and 22050 floats.
    // The caller must ask for at least one frame, because the sums are divided by the frame count.
    Levels render(float seconds) {
        std::vector<float> out(static_cast<std::size_t>(seconds * kRate) * 2);
        backend->render(out);
        Levels levels;
        for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
            levels.left += static_cast<double>(out[i]) * out[i];
            levels.right += static_cast<double>(out[i + 1]) * out[i + 1];
            levels.peak = std::max({levels.peak, std::abs(out[i]), std::abs(out[i + 1])});
        }
        const double frames = static_cast<double>(out.size() / 2);
        levels.left = std::sqrt(levels.left / frames);
        levels.right = std::sqrt(levels.right / frames);
        return levels;
    }

    Engine engine;  // its clip library outlives the backend that plays them
    // One second holds 440 whole cycles, so the loop joins end to start without a jump in the
    // wave.
    AudioClip tone{"test.al.tone", toneSamples(1.0f), kRate};
    std::unique_ptr<OpenAlBackend> backend;
};

TEST_F(OpenAlBackendTest, PlacesVoicesAroundTheListenerInTheGamesFrame) {
    // The turn takes the nose from +z to +x and the right ear from +x to -z, so a source at +z
    // ends up on the left.
    const Quat noseRight = quatFromEulerDegrees({0.0f, 90.0f, 0.0f});  // facing +x
    const struct {
        const char* name;
        Vec3 ears;
        Quat facing;
        Vec3 source;
        float blend;
        int louder;  // -1 left, +1 right, 0 even
    } rows[] = {
        {"on the right", kVec3Zero, kQuatIdentity, {5.0f, 0.0f, 0.0f}, 1.0f, +1},
        {"on the left", kVec3Zero, kQuatIdentity, {-5.0f, 0.0f, 0.0f}, 1.0f, -1},
        {"ahead and right", kVec3Zero, kQuatIdentity, {3.0f, 0.0f, 5.0f}, 1.0f, +1},
        {"+z is left once the listener faces +x", kVec3Zero, noseRight, {0.0f, 0.0f, 5.0f}, 1.0f, -1},
        {"-z is right once the listener faces +x", kVec3Zero, noseRight, {0.0f, 0.0f, -5.0f}, 1.0f, +1},
        {"relative to where the listener stands", {10.0f, 0.0f, 0.0f}, kQuatIdentity, {8.0f, 0.0f, 0.0f}, 1.0f, -1},
        {"flat sounds ignore placement", kVec3Zero, kQuatIdentity, {5.0f, 0.0f, 0.0f}, 0.0f, 0},
    };
    std::uint64_t id = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        submit({voice(++id, row.source, row.blend)}, false, row.ears, row.facing);
        render(0.05f);  // past the start's gain ramp
        const Levels levels = render(0.2f);
        // Without this the even row would pass on silence, since 0 is near 0.
        ASSERT_GT(levels.left + levels.right, 0.01);
        if (row.louder > 0) {
            EXPECT_GT(levels.right, 1.5 * levels.left);
        } else if (row.louder < 0) {
            EXPECT_GT(levels.left, 1.5 * levels.right);
        } else {
            EXPECT_NEAR(levels.left, levels.right, 0.01 * levels.left);
        }
    }
    EXPECT_EQ(backend->alErrorCount(), 0u);
}

TEST_F(OpenAlBackendTest, HoldPausesEveryVoiceAndResumesWhereItWas) {
    submit({voice(1), voice(2, {4.0f, 0.0f, 0.0f}, 1.0f)});
    render(0.25f);
    const float before = backend->offsetSeconds(1).value();
    EXPECT_NEAR(before, 0.25f, 0.01f);

    // The model holds every voice's place and gives them gain 0.
    std::vector<AudioVoice> held = {voice(1), voice(2, {4.0f, 0.0f, 0.0f}, 1.0f)};
    for (AudioVoice& v : held) {
        v.gain = 0.0f;
        // Both voices started in one mix at the same pitch, so voice 1's offset serves for voice 2
        // as well.
        v.timeSeconds = before;
    }
    submit(held, true);
    const Levels silent = render(0.5f);
    EXPECT_EQ(silent.peak, 0.0f);
    EXPECT_FALSE(backend->isRunning(1));
    EXPECT_FALSE(backend->isRunning(2));
    // Half a second was rendered and the offset has not moved at all, so the source was paused and
    // not merely muted.
    EXPECT_FLOAT_EQ(backend->offsetSeconds(1).value(), before);

    // These voices carry gain 1 again and no place set by the test, so the expected offset of 0.25
    // + 0.25 s comes from the paused source going on.
    submit({voice(1), voice(2, {4.0f, 0.0f, 0.0f}, 1.0f)});
    const Levels resumed = render(0.25f);
    EXPECT_GT(resumed.left, 0.05);
    EXPECT_TRUE(backend->isRunning(1));
    EXPECT_NEAR(backend->offsetSeconds(1).value(), before + 0.25f, 0.01f);
    EXPECT_EQ(backend->activeVoiceCount(), 2u);
}

TEST_F(OpenAlBackendTest, EndedVoicesHandTheirSourceOnAndASteadyMixAllocatesNothing) {
    submit({voice(1), voice(2)});
    EXPECT_EQ(backend->sourceCount(), 2u);
    // There is no stop call: a voice ends when the next mix no longer lists it.
    submit({voice(2)});
    EXPECT_EQ(backend->activeVoiceCount(), 1u);
    EXPECT_FALSE(backend->offsetSeconds(1).has_value());

    submit({voice(2), voice(3)});  // the next sound takes the freed source
    EXPECT_EQ(backend->sourceCount(), 2u);
    EXPECT_EQ(backend->bufferCount(), 1u) << "one buffer per clip, however many voices play it";
    render(0.1f);
    EXPECT_TRUE(backend->isRunning(3));

    // Voice 3 turns from flat to placed here, so the first of the fifty submits has changes to
    // apply and still may not allocate.
    const std::vector<AudioVoice> steady = {voice(2), voice(3, {2.0f, 0.0f, 1.0f}, 1.0f)};
    // The mix is built before counting starts, and the submit() helper is bypassed because it
    // takes its vector by value, which would allocate.
    AudioMix mix;
    mix.voices = steady;
    const std::uint64_t allocations = allocationCount();
    for (int i = 0; i < 50; ++i) backend->submit(mix);
    EXPECT_EQ(allocationCount() - allocations, 0u);

    submit({});
    render(0.1f);
    EXPECT_EQ(backend->activeVoiceCount(), 0u);
    EXPECT_EQ(render(0.05f).peak, 0.0f);
}

TEST_F(OpenAlBackendTest, ValuesOpenAlRefusesNeverReachIt) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        float pitch;
        bool runs;
    } rows[] = {
        {"zero holds the place", 0.0f, false},
        {"not a number holds too", nan, false},
        {"tiny", 1e-9f, true},
        {"huge", 1e6f, true},
        {"infinite", infinity, true},
    };
    std::uint64_t id = 10;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        AudioVoice v = voice(++id);
        v.pitch = row.pitch;
        v.gain = nan;
        v.spatialBlend = nan;
        submit({v});
        render(0.05f);
        EXPECT_EQ(backend->isRunning(id), row.runs);
        if (!row.runs) {
            EXPECT_EQ(backend->offsetSeconds(id).value(), 0.0f);
        }
    }
    EXPECT_EQ(backend->alErrorCount(), 0u);

    // A clip the library replaces while it plays: the old buffer goes, the voice plays the new one.
    AudioLibrary& library = audioLibrary(engine);
    const AudioClip& replaced = library.add(AudioClip("test.al.replaced", toneSamples(0.5f), kRate));
    AudioVoice v = voice(100);
    // The voice keeps this same pointer after the library replaces the clip, so the backend has to
    // notice the change without being given a new address.
    v.clip = &replaced;
    submit({v});
    render(0.1f);
    library.add(AudioClip("test.al.replaced", toneSamples(2.0f), kRate));
    v.timeSeconds = 0.1f;
    submit({v});
    render(0.1f);
    EXPECT_TRUE(backend->isRunning(100));
    // The fixture's tone and the new clip: a count of 3 would mean the replaced clip's buffer was
    // kept.
    EXPECT_EQ(backend->bufferCount(), 2u);
    EXPECT_EQ(backend->alErrorCount(), 0u);

    // A clip with a length but no samples has nothing to play and takes no source.
    const AudioClip timed("test.al.timed", 1.0f);
    v = voice(200);
    v.clip = &timed;
    submit({v});
    EXPECT_FALSE(backend->offsetSeconds(200).has_value());
    EXPECT_EQ(backend->alErrorCount(), 0u);
}

TEST_F(OpenAlBackendTest, AMadeClipIsHeardFromOpenAlsCopyOnceItsSamplesAreReleased) {
    int made = 0;
    const AudioClip madeTone("test.al.made", 1.0f, kRate, [&made] {
        ++made;
        return toneSamples(1.0f);
    });
    AudioVoice v = voice(1);
    v.clip = &madeTone;
    submit({v});
    ASSERT_EQ(made, 1);
    render(0.05f);
    EXPECT_GT(render(0.2f).left, 0.1) << "heard from the buffer";
    submit({v});
    EXPECT_EQ(made, 1) << "the buffer is kept: the clip is not made again";
    // Reading samples() is what runs the maker the second time, so this line has to come before
    // the count of 2.
    EXPECT_EQ(madeTone.samples().size(), static_cast<std::size_t>(kRate));
    EXPECT_EQ(made, 2) << "the float samples went once OpenAL had its copy";
}

TEST_F(OpenAlBackendTest, ZeroGainIsSilent) {
    AudioVoice quiet = voice(1, {3.0f, 0.0f, 0.0f}, 1.0f);
    quiet.gain = 0.0f;
    submit({quiet});
    EXPECT_EQ(render(0.2f).peak, 0.0f);
    EXPECT_TRUE(backend->isRunning(1)) << "a silent voice keeps time";

    quiet.gain = 1.0f;
    submit({quiet});
    render(0.05f);
    EXPECT_GT(render(0.1f).right, 0.05);
}

TEST_F(OpenAlBackendTest, TwoOneShotsOfASourceAreTwoVoices) {
    auto owned = OpenAlBackend::openLoopback(kRate);
    ASSERT_TRUE(owned.ok());
    // Taken before the move: the unique_ptr changes hands but the backend stays where it is, so
    // the reference holds for as long as audio lives.
    OpenAlBackend& played = *owned.value();
    AudioSystem audio(std::move(owned).value());
    Engine game;  // goes first, while its system is still there
    game.addSystem(audio);
    AudioSource* source = nullptr;
    {
        // The batch holds back the component's hooks until playOnAwake has been cleared.
        Engine::ConstructionBatch batch(game);
        source = &game.createObject("Buttons").addComponent<AudioSource>();
        source->playOnAwake = false;
    }
    const AudioClip& click = audioLibrary(game).add(AudioClip("test.al.click", toneSamples(0.05f), kRate));
    const auto peakOf = [&played](float seconds) {
        std::vector<float> out(static_cast<std::size_t>(seconds * kRate) * 2);
        played.render(out);
        float peak = 0.0f;
        for (float sample : out) peak = std::max(peak, std::abs(sample));
        return peak;
    };

    source->playOneShot(AudioClipRef{&click});
    game.runFrame(1.0f / 60.0f);
    // 0.04 s lies within the 0.05 s click, so the peak is taken while it sounds.
    const float single = peakOf(0.04f);
    // Six more frames are 0.1 s of game time, longer than the click. Nothing is rendered
    // meanwhile, so it is game time that ends the voice.
    for (int i = 0; i < 6; ++i) game.runFrame(1.0f / 60.0f);
    ASSERT_EQ(played.activeVoiceCount(), 0u);

    // Both start on the same sample, so two voices add up to twice the level.
    source->playOneShot(AudioClipRef{&click});
    source->playOneShot(AudioClipRef{&click});
    game.runFrame(1.0f / 60.0f);
    EXPECT_EQ(played.activeVoiceCount(), 2u);
    EXPECT_EQ(played.sourceCount(), 2u);
    EXPECT_NEAR(peakOf(0.04f), 2.0f * single, 0.1f * single);
    EXPECT_EQ(played.alErrorCount(), 0u);
}

}  // namespace ds::test
