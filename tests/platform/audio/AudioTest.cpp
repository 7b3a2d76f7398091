/*
 * Tests audio playback without a sound device, by replacing the backend with one that records each
 * mix. Sources and the listener live in the engine, the AudioSystem advances them as frames end
 * and submits a mix, and the tests compare the source's own state with the voices that arrived. A
 * new sound is handed over at time 0 on its first frame and moves only from the next one, so frame
 * counts here often carry an extra 1. Later tests cover clip loading by name, the clip library,
 * the play history and freedom from allocation.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include <nlohmann/json.hpp>

#include "tests/support/AllocationCounter.h"
#include "platform/audio/AudioHistory.h"
#include "platform/audio/AudioLibrary.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "tests/FrameStep.h"

namespace ds::test {

/// Keeps a copy of the last mix it was handed.
class RecordingBackend final : public AudioBackend {
public:
    void submit(const AudioMix& mix) override {
        ++submits;
        // assign() reuses the vector's buffer once it has held the largest mix.
        // SteadyStateFrameDoesNotAllocate counts allocations with this backend attached, so
        // building a new vector on each submit would break it.
        voices.assign(mix.voices.begin(), mix.voices.end());
        held = mix.held;
        hasListener = mix.hasListener;
        listenerPosition = mix.listenerPosition;
    }
    // Compares source addresses without following them and keeps the order of the mix, so tests
    // can index the result. A source with nothing sounding gives an empty list.
    std::vector<AudioVoice> voicesOf(const AudioSource& source) const {
        std::vector<AudioVoice> out;
        for (const AudioVoice& v : voices) {
            if (v.source == &source) out.push_back(v);
        }
        return out;
    }

    // Lets a test see that a mix arrived without a frame having run.
    int submits = 0;
    std::vector<AudioVoice> voices;
    bool held = false;
    bool hasListener = false;
    Vec3 listenerPosition{0.0f};
};

class AudioTest : public testing::Test {
protected:
    AudioTest() {
        auto made = std::make_unique<RecordingBackend>();
        // The raw pointer is taken before ownership moves to the audio system, and is valid only
        // while that system keeps this backend.
        backend = made.get();
        audio.setBackend(std::move(made));
        engine.addSystem(audio);
    }

    // The library owns the clip. Adding a name again changes the existing clip in place, so
    // references returned earlier see the new contents.
    const AudioClip& clip(std::string name, float lengthSeconds) {
        return audioLibrary(engine).add(AudioClip(std::move(name), lengthSeconds));
    }

    /// A source whose fields are set before it is enabled, so playOnAwake starts its clip.
    AudioSource& makeSource(std::string name, const AudioClip& played, bool loop = false, SceneObject* parent = nullptr) {
        // The batch ends as the function returns, so the caller receives a source that is already
        // playing. Fields the caller changes before the next frame still reach the first mix.
        Engine::ConstructionBatch batch(engine);
        auto& source = engine.createObject(std::move(name), parent).addComponent<AudioSource>();
        source.clip = AudioClipRef{&played};
        source.loop = loop;
        return source;
    }

    void runFrames(int count) {
        for (int i = 0; i < count; ++i) engine.runFrame(kFrame);
    }

    Engine engine;
    AudioSystem audio;
    RecordingBackend* backend = nullptr;
};

TEST_F(AudioTest, NonLoopingClipEndsAfterLengthOverPitchOfUnscaledTime) {
    const AudioClip& second = clip("test.second", 1.0f);
    const struct {
        const char* name;
        float pitch;
        float timeScale;
        // At 60 frames a second this is 60 * length / pitch: the one-second clip takes 30 frames
        // at pitch 2 and 120 at pitch 0.5. Time scale has no part in it.
        int framesToEnd;  // after the frame that hands the sound to the backend
    } rows[] = {
        {"normal pitch", 1.0f, 1.0f, 60},
        {"double pitch halves the time", 2.0f, 1.0f, 30},
        {"half pitch doubles it", 0.5f, 1.0f, 120},
        {"time scale 0 does not slow audio", 1.0f, 0.0f, 60},
        {"slow motion does not either", 1.0f, 0.25f, 60},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        engine.time().setTimeScale(row.timeScale);
        AudioSource& source = makeSource(row.name, second);
        source.pitch = row.pitch;
        ASSERT_TRUE(source.isPlaying());

        // This frame only hands the sound over, so the position is still 0 after it.
        runFrames(1);
        EXPECT_FLOAT_EQ(source.time(), 0.0f) << "a new sound reaches the backend at its start";
        ASSERT_EQ(backend->voicesOf(source).size(), 1u);
        EXPECT_EQ(backend->voicesOf(source)[0].timeSeconds, 0.0f);

        // Stops one frame short of the end. At pitch 1 that is 59 frames, or about 0.983 s; at
        // pitch 2 it is 29 frames, or about 0.967 s into the clip.
        runFrames(row.framesToEnd - 1);
        EXPECT_TRUE(source.isPlaying());
        EXPECT_NEAR(source.time(), static_cast<float>(row.framesToEnd - 1) * kFrame * row.pitch, 1e-4f);
        runFrames(1);
        EXPECT_FALSE(source.isPlaying());
        EXPECT_EQ(source.time(), 0.0f);
        EXPECT_TRUE(backend->voicesOf(source).empty());
    }
}

TEST_F(AudioTest, LoopingClipWrapsAndKeepsPlaying) {
    const AudioClip& second = clip("test.second", 1.0f);
    AudioSource& source = makeSource("engine", second, true);
    runFrames(1 + 150);  // 2.5 s after the hand-over
    EXPECT_TRUE(source.isPlaying());
    // 2.5 s is two full passes of the one-second clip plus 0.5 s of the third.
    EXPECT_NEAR(source.time(), 0.5f, 1e-3f);

    // Turning the loop off lets the current pass finish.
    source.loop = false;
    // From 0.5 s, 29 frames reach about 0.983 s, just inside the pass. The thirtieth lands on the
    // end itself, so the test runs one more to leave room for rounding in the summed time.
    runFrames(29);
    EXPECT_TRUE(source.isPlaying());
    runFrames(2);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioTest, PauseHoldsPositionStopRewindsAndPlayRestarts) {
    const AudioClip& second = clip("test.second", 1.0f);
    AudioSource& source = makeSource("horn", second);
    // One hand-over frame and 30 more put the position near 0.5 s, well inside the clip.
    runFrames(31);
    const float at = source.time();
    const std::uint64_t id = backend->voices.at(0).id;

    source.pause();
    // Two seconds is longer than the whole clip, so a position that kept running during the pause
    // would show up as a changed time or an ended sound.
    runFrames(120);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.time(), at);
    EXPECT_TRUE(backend->voicesOf(source).empty());

    source.unPause();
    // A resumed voice is not handed over anew, so this single frame already advances the position
    // by kFrame. After play() below, one frame leaves it at 0.
    runFrames(1);
    ASSERT_TRUE(source.isPlaying());
    EXPECT_EQ(backend->voices.at(0).id, id) << "resuming continues the same voice";
    EXPECT_NEAR(source.time(), at + kFrame, 1e-5f);

    source.play();
    runFrames(1);
    EXPECT_EQ(source.time(), 0.0f);
    EXPECT_NE(backend->voices.at(0).id, id) << "play() starts a new voice";

    // stop() has to work at once: both checks run before another frame.
    source.stop();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.time(), 0.0f);

    // Assigning another clip while playing ends the old sound.
    source.play();
    source.clip = AudioClipRef{&clip("test.other", 1.0f)};
    // The swap counts before any frame runs, and the new clip does not start by itself, so the
    // next mix has no voice for this source.
    EXPECT_FALSE(source.isPlaying());
    runFrames(1);
    EXPECT_TRUE(backend->voicesOf(source).empty());
}

TEST_F(AudioTest, OneShotsAreRecordedMixedAndLeaveTheClipPlaying) {
    const AudioClip& loopClip = clip("test.idle", 1.0f);
    const AudioClip& click = clip("test.click", 0.1f);
    AudioSource& source = makeSource("car", loopClip, true);
    source.volume = 0.8f;
    runFrames(10);

    source.playOneShot(AudioClipRef{&click}, 0.5f);
    source.playOneShot(AudioClipRef{&click});
    source.playOneShot(AudioClipRef{}, 1.0f);  // nothing to play: not counted
    // This is a running total that stays at 2 after the clicks have ended, unlike
    // activeOneShotCount(), which falls back to 0.
    EXPECT_EQ(source.oneShotCount(), 2);
    EXPECT_EQ(source.lastOneShotClip().target, &click);
    EXPECT_TRUE(source.isPlaying());

    runFrames(1);
    const auto voices = backend->voicesOf(source);
    // The source's own clip comes first, followed by the one-shots in the order they were
    // requested.
    ASSERT_EQ(voices.size(), 3u);
    EXPECT_FALSE(voices[0].oneShot);
    EXPECT_EQ(voices[0].clip, &loopClip);
    EXPECT_TRUE(voices[1].oneShot);
    // A one-shot's gain is the source volume times its own scale: 0.8 * 0.5 = 0.4. The second
    // click gave no scale and plays at the full 0.8.
    EXPECT_FLOAT_EQ(voices[1].gain, 0.4f);
    EXPECT_FLOAT_EQ(voices[2].gain, 0.8f);
    EXPECT_NE(voices[1].id, voices[2].id);

    // The click was handed over in the frame above, so its 0.1 s is used up by exactly six more
    // frames.
    runFrames(6);  // 0.1 s
    EXPECT_EQ(backend->voicesOf(source).size(), 1u) << "one-shots end by themselves";
    EXPECT_EQ(source.activeOneShotCount(), 0u);
    EXPECT_TRUE(source.isPlaying());

    const auto history = AudioHistory::entries(engine);
    // One entry for the loop's start and two for the clicks; the empty reference left none.
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0].clip, "test.idle");
    EXPECT_FALSE(history[0].oneShot);
    EXPECT_EQ(history[1].clip, "test.click");
    EXPECT_EQ(history[1].source, "car");
    EXPECT_TRUE(history[1].oneShot);
    // The history stores the volume after scaling, not the 0.5 passed to playOneShot().
    EXPECT_FLOAT_EQ(history[1].volume, 0.4f);
    EXPECT_EQ(AudioHistory::countOf(engine, "test.click"), 2u);

    // A disabled source plays nothing and counts nothing.
    source.setEnabled(false);
    source.playOneShot(AudioClipRef{&click});
    EXPECT_EQ(source.oneShotCount(), 2);
    EXPECT_EQ(AudioHistory::countOf(engine, "test.click"), 2u);
}

TEST_F(AudioTest, EffectiveVolume) {
    const AudioClip& loopClip = clip("test.idle", 1.0f);
    const struct {
        const char* name;
        float volume;
        bool mute;
        float listenerVolume;
        bool listenerPaused;
        bool applicationPaused;
        // Volume times listener volume, such as 0.6 * 0.5 = 0.3, or 0 when muted or paused. The
        // listener's 3.0 is limited to 1 before multiplying: limiting only the product 0.5 * 3.0
        // would give 1.0 instead of 0.5.
        float expected;
    } rows[] = {
        {"plain", 0.6f, false, 1.0f, false, false, 0.6f},
        {"listener volume scales", 0.6f, false, 0.5f, false, false, 0.3f},
        {"muted", 0.6f, true, 1.0f, false, false, 0.0f},
        {"listener at 0", 1.0f, false, 0.0f, false, false, 0.0f},
        {"listener paused", 1.0f, false, 1.0f, true, false, 0.0f},
        {"application paused", 1.0f, false, 1.0f, false, true, 0.0f},
        {"volume above 1 is clamped", 2.0f, false, 1.0f, false, false, 1.0f},
        {"listener volume is clamped", 0.5f, false, 3.0f, false, false, 0.5f},
        {"negative volume is silent", -1.0f, false, 1.0f, false, false, 0.0f},
    };
    AudioSource& source = makeSource("car", loopClip, true);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row sets all five inputs, so nothing carries over from the row before.
        source.volume = row.volume;
        source.mute = row.mute;
        AudioListener::setVolume(engine, row.listenerVolume);
        AudioListener::setPaused(engine, row.listenerPaused);
        engine.setApplicationPaused(row.applicationPaused);
        runFrames(1);
        EXPECT_FLOAT_EQ(source.effectiveVolume(), row.expected);
        ASSERT_EQ(backend->voicesOf(source).size(), 1u) << "a silent source still has its voice";
        EXPECT_FLOAT_EQ(backend->voices[0].gain, row.expected);
        // Only the two pauses hold the backend. Muting or zero volume silences the gain but lets
        // playback run on.
        EXPECT_EQ(backend->held, row.listenerPaused || row.applicationPaused);
    }
}

TEST_F(AudioTest, PausesHoldPlaybackWhileMuteDoesNot) {
    const AudioClip& second = clip("test.second", 1.0f);
    const struct {
        const char* name;
        // Lambdas without captures convert to plain function pointers, so the engine and source
        // have to be passed in.
        void (*hold)(Engine&, AudioSource&, bool);
        bool timeRuns;
    } rows[] = {
        {"application paused", [](Engine& e, AudioSource&, bool on) { e.setApplicationPaused(on); }, false},
        {"listener paused", [](Engine& e, AudioSource&, bool on) { AudioListener::setPaused(e, on); }, false},
        {"muted", [](Engine&, AudioSource& s, bool on) { s.mute = on; }, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        AudioSource& source = makeSource(row.name, second);
        // Ten frames past the hand-over, about 0.167 s into the clip.
        runFrames(11);
        const float before = source.time();
        row.hold(engine, source, true);
        runFrames(120);  // longer than the clip
        // A held sound still reports that it is playing, with its position frozen, while the muted
        // one has run past its end in the meantime.
        EXPECT_EQ(source.isPlaying(), !row.timeRuns);
        if (!row.timeRuns) {
            EXPECT_EQ(source.time(), before);
        }
        row.hold(engine, source, false);
        runFrames(1);
        if (!row.timeRuns) {
            // Playback goes on from where it was held, without skipping over the two seconds that
            // passed.
            EXPECT_NEAR(source.time(), before + kFrame, 1e-5f);
        }
        // The sources of earlier rows are not destroyed, so a sound still running is stopped
        // before the next row starts.
        source.stop();
    }
}

TEST_F(AudioTest, PausingTheApplicationSilencesTheBackendAtOnce) {
    AudioSource& source = makeSource("car", clip("test.idle", 1.0f), true);
    runFrames(1);
    const int submits = backend->submits;
    engine.setApplicationPaused(true);
    // No runFrames() comes between, so the extra submit must be made inside setApplicationPaused()
    // itself. Resuming below is checked without a frame too.
    EXPECT_EQ(backend->submits, submits + 1) << "no frame may follow a pause on a phone";
    EXPECT_TRUE(backend->held);
    ASSERT_EQ(backend->voicesOf(source).size(), 1u);
    EXPECT_EQ(backend->voices[0].gain, 0.0f);
    engine.setApplicationPaused(false);
    EXPECT_FALSE(backend->held);
    EXPECT_FLOAT_EQ(backend->voices[0].gain, 1.0f);
}

TEST_F(AudioTest, DisablingDeactivatingOrDestroyingStopsEverything) {
    const AudioClip& loopClip = clip("test.idle", 1.0f);
    // At 0.5 s the click lasts 30 frames, so its absence after a single frame cannot come from
    // ending naturally.
    const AudioClip& click = clip("test.click", 0.5f);
    const struct {
        const char* name;
        void (*end)(Engine&, AudioSource&);
    } rows[] = {
        {"disable the source", [](Engine&, AudioSource& s) { s.setEnabled(false); }},
        {"deactivate its object", [](Engine&, AudioSource& s) { s.object().setActive(false); }},
        {"deactivate a parent", [](Engine&, AudioSource& s) { s.object().parent()->setActive(false); }},
        {"destroy its object", [](Engine& e, AudioSource& s) { e.destroy(s.object()); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SceneObject& parent = engine.createObject("parent");
        AudioSource& source = makeSource(row.name, loopClip, true, &parent);
        runFrames(1);
        source.playOneShot(AudioClipRef{&click});
        // The reference yields null once the source is gone, which lets the checks below skip the
        // row that destroys it instead of touching a dead object.
        const Ref<AudioSource> ref(source);

        row.end(engine, source);
        // Destruction is deferred, yet the sound leaves the very frame it is asked for.
        runFrames(1);
        EXPECT_TRUE(backend->voices.empty());
        if (AudioSource* alive = ref.get()) {
            EXPECT_FALSE(alive->isPlaying());
            EXPECT_EQ(alive->activeOneShotCount(), 0u);
        }
        engine.destroy(parent);
        runFrames(1);
    }

    // Coming back with playOnAwake starts the clip again from the top.
    AudioSource& source = makeSource("again", loopClip, true);
    runFrames(20);
    // The first start was recorded as well; clearing here means the count of 1 can only come from
    // the restart.
    AudioHistory::clear(engine);
    source.object().setActive(false);
    source.object().setActive(true);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(source.time(), 0.0f);
    EXPECT_EQ(AudioHistory::countOf(engine, "test.idle"), 1u);
}

TEST_F(AudioTest, MixCarriesPlacementOfSourcesAndListener) {
    SceneObject& ears = engine.createObject("camera");
    ears.transform().setPosition(Vec3(0.0f, 1.0f, -5.0f));
    ears.addComponent<AudioListener>();
    AudioSource& source = makeSource("car", clip("test.idle", 1.0f), true);
    source.transform().setPosition(Vec3(3.0f, 0.0f, 4.0f));
    source.spatialBlend = 1.0f;
    source.pitch = 1.5f;
    runFrames(1);
    EXPECT_TRUE(backend->hasListener);
    // These values pass through the mix unchanged, so exact comparison is right here.
    EXPECT_EQ(backend->listenerPosition, Vec3(0.0f, 1.0f, -5.0f));
    ASSERT_EQ(backend->voices.size(), 1u);
    EXPECT_EQ(backend->voices[0].position, Vec3(3.0f, 0.0f, 4.0f));
    EXPECT_EQ(backend->voices[0].spatialBlend, 1.0f);
    EXPECT_EQ(backend->voices[0].pitch, 1.5f);
    EXPECT_TRUE(backend->voices[0].loop);

    // The listener's object still exists but is inactive, and the next mix must then report that
    // there is no listener.
    ears.setActive(false);
    runFrames(1);
    EXPECT_FALSE(backend->hasListener);
}

TEST_F(AudioTest, ClipFieldIsSetFromDataByName) {
    const AudioClip& horn = clip("test.horn", 0.7f);
    AudioSource& source = engine.createObject("car").addComponent<AudioSource>();
    // The engine in the context decides which library a clip name is looked up in.
    const SettingsContext context{{}, nullptr, &engine};

    ASSERT_TRUE(applySettings(source, nlohmann::json::parse(R"({"clip": "test.horn", "volume": 0.25, "loop": true})"),
                              context, "car.json: audio")
                    .ok());
    EXPECT_EQ(source.clip.target, &horn);
    EXPECT_EQ(source.volume, 0.25f);
    // Read back through its field description, the clip gives its name, the same form that data
    // files use.
    EXPECT_EQ(source.type().findField("clip")->read(source).text, "test.horn");
    EXPECT_EQ(source.type().findField("clip")->kind, FieldKind::Asset);

    const struct {
        const char* json;
        const char* expected;
    } rows[] = {
        {R"({"clip": "nope"})", "car.json: audio.clip: no audio clip named 'nope'"},
        {R"({"clip": 3})", "car.json: audio.clip: expected an audio clip name or null, got 3"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.json);
        const Status status = applySettings(source, nlohmann::json::parse(row.json), context, "car.json: audio");
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error().message, row.expected);
        EXPECT_EQ(source.clip.target, &horn) << "a refused value leaves the field alone";
    }

    // Null is a valid value that clears the field, unlike the refused values above.
    ASSERT_TRUE(applySettings(source, nlohmann::json::parse(R"({"clip": null})"), context, "car.json").ok());
    EXPECT_FALSE(source.clip);
    EXPECT_EQ(source.type().findField("clip")->read(source).text, "");
}

TEST_F(AudioTest, EachEngineHasItsOwnClipLibrary) {
    const AudioClip& horn = clip("test.own.horn", 0.7f);
    Engine other;
    EXPECT_EQ(audioLibrary(other).find("test.own.horn"), nullptr);
    EXPECT_NE(&audioLibrary(other), &audioLibrary(engine));
    // A data file in the other engine cannot name this engine's clip, and a name resolves to the
    // clip of the engine the file is applied in.
    AudioSource& there = other.createObject("car").addComponent<AudioSource>();
    const SettingsContext otherContext{{}, nullptr, &other};
    EXPECT_FALSE(applySettings(there, nlohmann::json::parse(R"({"clip": "test.own.horn"})"), otherContext, "car.json").ok());
    // The same name with a different length, 0.3 s against 0.7 s, so a mix-up between the two
    // libraries would show.
    const AudioClip& theirs = audioLibrary(other).add(AudioClip("test.own.horn", 0.3f));
    ASSERT_TRUE(applySettings(there, nlohmann::json::parse(R"({"clip": "test.own.horn"})"), otherContext, "car.json").ok());
    EXPECT_EQ(there.clip.target, &theirs);
    EXPECT_NE(&theirs, &horn);
    EXPECT_FLOAT_EQ(horn.lengthSeconds(), 0.7f) << "adding in one engine replaces nothing in another";
    // With no engine to look in, a named clip is refused rather than found somewhere.
    EXPECT_FALSE(applySettings(there, nlohmann::json::parse(R"({"clip": "test.own.horn"})"), SettingsContext{}, "car.json").ok());
}

TEST_F(AudioTest, LibraryReplacesClipsInPlace) {
    const AudioClip& first = audioLibrary(engine).add(AudioClip("test.sweep", 2.0f));
    // Copied before the second add, because first and second are the same object and reading
    // first.revision() afterwards would give the new number.
    const std::uint32_t revision = first.revision();
    const AudioClip& second = audioLibrary(engine).add(AudioClip("test.sweep", std::vector<float>(22050, 0.0f), 44100));
    EXPECT_EQ(&first, &second) << "references to the old clip must stay valid";
    // The address stays the same on replacement, so the revision is what tells a holder of the
    // clip that its contents changed.
    EXPECT_EQ(second.revision(), revision + 1);
    // 22050 samples at 44100 Hz last 0.5 s.
    EXPECT_FLOAT_EQ(second.lengthSeconds(), 0.5f);
    EXPECT_EQ(second.sampleRateHz(), 44100);
    EXPECT_EQ(audioLibrary(engine).find("test.sweep"), &second);
    EXPECT_EQ(audioLibrary(engine).find("test.missing"), nullptr);
}

TEST_F(AudioTest, MadeClipMakesItsSamplesOnceWhenFirstAskedFor) {
    int made = 0;
    // This local clip hides the fixture's clip() and is in no library. Its length is stated up
    // front, so it can be read without making the samples: 0.5 s at 1000 Hz matches the 500 that
    // the function returns.
    const AudioClip clip("test.made", 0.5f, 1000, [&made] {
        ++made;
        return std::vector<float>(500, 0.25f);
    });
    EXPECT_TRUE(clip.hasSamples());
    EXPECT_FLOAT_EQ(clip.lengthSeconds(), 0.5f);
    EXPECT_EQ(made, 0) << "a run that plays nothing never makes them";
    EXPECT_EQ(clip.samples().size(), 500u);
    EXPECT_EQ(clip.samples()[499], 0.25f);
    // samples() was called twice above but the function ran once, so the first result is kept.
    EXPECT_EQ(made, 1);

    // Released once a backend has its copy, and made again should anyone ask.
    clip.releaseMadeSamples();
    EXPECT_TRUE(clip.hasSamples());
    EXPECT_EQ(clip.samples().size(), 500u);
    EXPECT_EQ(made, 2);

    const AudioClip given("test.given", std::vector<float>(100, 0.5f), 1000);
    // Releasing drops only what a function can make again; for samples passed in directly it
    // changes nothing.
    given.releaseMadeSamples();
    EXPECT_EQ(given.samples().size(), 100u) << "samples given, not made, have nothing to make them again";
}

TEST_F(AudioTest, SteadyStateFrameDoesNotAllocate) {
    const AudioClip& loopClip = clip("test.idle", 1.0f);
    const AudioClip& click = clip("test.click", 0.05f);
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 8; ++i) sources.push_back(&makeSource("car" + std::to_string(i), loopClip, true));
    AudioSource& ending = makeSource("ends", clip("test.short", 0.1f));
    SceneObject& ears = engine.createObject("camera");
    ears.addComponent<AudioListener>();
    for (AudioSource* source : sources) source->playOneShot(AudioClipRef{&click});
    // Eight loops, eight clicks and the short clip give 17 voices, so the buffers reach their full
    // size before counting starts.
    runFrames(1);  // the mix at its largest

    // Sounds advance, one-shots and a clip end, and a pause holds everything meanwhile.
    const std::uint64_t before = allocationCount();
    // Calling frameEnd() directly leaves the engine's other work out of the count. Ten calls
    // outlast both the 0.05 s clicks and the 0.1 s clip, so the removal of ended sounds is
    // measured too.
    for (int i = 0; i < 10; ++i) audio.frameEnd(engine);
    AudioListener::setPaused(engine, true);
    audio.frameEnd(engine);
    AudioListener::setPaused(engine, false);
    audio.frameEnd(engine);
    // Taken before the checks, whose own allocations would otherwise be counted.
    const std::uint64_t allocations = allocationCount() - before;

    EXPECT_EQ(allocations, 0u);
    EXPECT_FALSE(ending.isPlaying());
    EXPECT_EQ(sources[0]->activeOneShotCount(), 0u);
    EXPECT_EQ(backend->voices.size(), 8u);
}

// The history keeps the newest sounds in order across its trims, and once its slots have held
// their names it records without allocating (a long run's names would otherwise scatter over
// the heap as they come and go).
TEST_F(AudioTest, HistoryKeepsTheNewestInOrderAndStopsAllocating) {
    // Both names are too long for the buffer inside a std::string, so storing one in a fresh
    // string would allocate and be counted.
    const std::string clipName = "test.a-clip-name-past-short-strings";
    const std::string sourceName = "a-source-name-past-short-strings";
    const auto recordMany = [&](std::uint64_t from, std::uint64_t count) {
        for (std::uint64_t f = from; f < from + count; ++f) {
            AudioHistory::record(engine, clipName, sourceName, 0.5f, 0.5f, true, f);
        }
    };
    constexpr std::uint64_t kCapacity = AudioHistory::kCapacity;
    // Going one past the capacity forces a first trim, so the slots have been filled and reused
    // once before counting begins.
    recordMany(0, kCapacity + 1);
    const std::uint64_t before = allocationCount();
    recordMany(kCapacity + 1, 3 * kCapacity);
    EXPECT_EQ(allocationCount() - before, 0u);

    const auto history = AudioHistory::entries(engine);
    // The exact size depends on when the last trim happened, so only a range is checked: between
    // half the capacity and all of it.
    ASSERT_GE(history.size(), kCapacity / 2);
    ASSERT_LE(history.size(), kCapacity);
    for (std::size_t i = 0; i < history.size(); ++i) {
        // The last frame recorded is 4 * kCapacity and the entries must lead up to it without a
        // gap. If the capacity were 8 and 5 entries remained, they would be frames 28 to 32.
        EXPECT_EQ(history[i].frame, 4 * kCapacity + 1 - history.size() + i);
        EXPECT_EQ(history[i].clip, clipName);
        EXPECT_EQ(history[i].source, sourceName);
    }
    AudioHistory::clear(engine);
    EXPECT_TRUE(AudioHistory::entries(engine).empty());
    // The history must go on recording after being cleared, starting from a single entry.
    AudioHistory::record(engine, "test.after", "car", 1.0f, 1.0f, false, 7);
    ASSERT_EQ(AudioHistory::entries(engine).size(), 1u);
    EXPECT_EQ(AudioHistory::entries(engine)[0].clip, "test.after");
}

}  // namespace ds::test
