/*
 * Models playback as positions in time: one main clip per source, which play() restarts, plus
 * one-shots that may overlap. advance() moves the positions and drops finished sounds;
 * collectVoices() turns what remains into voices for the mix. The two share a fresh flag per
 * sound, set at the start and cleared when the sound is first collected. Until then advance() does
 * not move the sound, so it enters its first mix at time 0. Each successful start is also written
 * to the history.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioHistory.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioState.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace ds {

DS_DEFINE_COMPONENT(AudioSource, Component)

namespace {
// Sums of frame times drift by a few ulps; a clip whose length has been reached must end.
constexpr double kTimeEpsilon = 1e-6;

// Voice ids only tell one sound from another to the player; unique across the process is as good
// as unique per engine, and nothing a game does depends on their values.
std::uint64_t nextVoiceId() {
    static std::uint64_t next = 0;
    // Incrementing first makes the first id 1, so 0 is not handed out.
    return ++next;
}
}  // namespace

AudioSource::~AudioSource() = default;

std::span<AudioSource* const> AudioSource::enabledSources(const Engine& engine) {
    const detail::AudioState* state = detail::findAudioState(engine);
    // The span looks straight into the live list, so enabling or disabling a source while walking
    // it can invalidate it.
    return state != nullptr ? std::span<AudioSource* const>(state->sources) : std::span<AudioSource* const>();
}

void AudioSource::describe(TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("mute", &AudioSource::mute)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("spatialBlend", &AudioSource::spatialBlend)
        .property("isPlaying", [](const AudioSource& s) { return s.isPlaying(); })
        .property("time", [](const AudioSource& s) { return s.time(); })
        .property("oneShotCount", [](const AudioSource& s) { return s.oneShotCount(); })
        .property("lastOneShotClip", [](const AudioSource& s) { return s.lastOneShotClip(); })
        .operation("play", &AudioSource::play)
        .operation("stop", &AudioSource::stop)
        .operation("pause", &AudioSource::pause)
        .operation("unPause", &AudioSource::unPause)
        .primary("clip");
}

void AudioSource::onEnable() {
    detail::audioState(engine()).sources.push_back(this);
    if (playOnAwake) play();
}

void AudioSource::onDisable() {
    // One-shots end with the source too, but the one-shot count and the last one-shot clip stay
    // readable.
    stopAll();
    std::erase(detail::audioState(engine()).sources, this);
}

void AudioSource::play() {
    if (!isActiveAndEnabled()) {
        Log::warningOnce("AudioSource.play.inactive:" + name(),
                         fmt::format("AudioSource on '{}': cannot play while disabled or inactive", name()));
        return;
    }
    if (!clip) return;
    m_playingClip = clip.target;
    m_timeSeconds = 0.0;
    // Playing again takes a new id, so a backend sees the old voice end and another begin rather
    // than a jump in position.
    m_voiceId = nextVoiceId();
    m_paused = false;
    m_fresh = true;
    record(*clip.target, 1.0f, false);
}

void AudioSource::stop() {
    m_playingClip = nullptr;
    m_timeSeconds = 0.0;
    m_paused = false;
    m_fresh = false;
}

void AudioSource::pause() {
    // Pausing touches the main clip alone; one-shots run on.
    if (m_playingClip != nullptr) m_paused = true;
}

void AudioSource::unPause() { m_paused = false; }

void AudioSource::playOneShot(AudioClipRef oneShot, float volumeScale) {
    if (!isActiveAndEnabled()) {
        Log::warningOnce("AudioSource.playOneShot.inactive:" + name(),
                         fmt::format("AudioSource on '{}': cannot play a one-shot while disabled or inactive", name()));
        return;
    }
    if (!oneShot) return;
    // A negative scale counts as 0: the one-shot still runs and is recorded, but silently. Scales
    // above 1 are kept here and limited in effectiveVolume().
    const float scale = std::max(volumeScale, 0.0f);
    m_oneShots.push_back(OneShot{oneShot.target, 0.0, scale, nextVoiceId(), true});
    ++m_oneShotCount;
    m_lastOneShot = oneShot;
    record(*oneShot.target, scale, true);
}

bool AudioSource::isPlaying() const {
    // Assigning another clip makes this false at once, before advance() ends the old sound; the
    // new clip waits for play().
    return m_playingClip != nullptr && !m_paused && clip.target == m_playingClip;
}

float AudioSource::effectiveVolume(float volumeScale) const {
    const Engine& own = engine();
    if (mute || AudioListener::holding(own)) return 0.0f;
    // Volume 0.5, scale 1.5 and listener volume 0.8 give 0.6. A scale above 1 can lift a quiet
    // source, but the result stops at 1.
    const float gain = std::clamp(volume, 0.0f, 1.0f) * std::max(volumeScale, 0.0f) * AudioListener::volume(own);
    return std::clamp(gain, 0.0f, 1.0f);
}

// A negative pitch becomes 0, so the sound stands still instead of running backwards.
float AudioSource::effectivePitch() const { return std::max(pitch, 0.0f); }

void AudioSource::record(const AudioClip& played, float volumeScale, bool oneShot) const {
    // The first volume leaves out mute, pause and listener volume, so the source's own level can
    // be read back even when nothing was heard; 0.8 with a scale of 2 is recorded as 1.
    AudioHistory::record(engine(), played.name(), name(), std::clamp(std::clamp(volume, 0.0f, 1.0f) * volumeScale, 0.0f, 1.0f),
                         effectiveVolume(volumeScale), oneShot, engine().time().frameCount());
}

void AudioSource::stopAll() {
    stop();
    m_oneShots.clear();
}

void AudioSource::advance(double seconds) {
    const double step = seconds * static_cast<double>(effectivePitch());
    // A new clip assigned while playing replaces the sound: the old one ends here.
    if (m_playingClip != nullptr && clip.target != m_playingClip) stop();

    if (m_playingClip != nullptr && !m_paused && !m_fresh) {
        const double length = m_playingClip->lengthSeconds();
        const double next = m_timeSeconds + step;
        // With a length of 1 s, a position of 0.9999995 s already counts as the end.
        if (next + kTimeEpsilon < length) {
            m_timeSeconds = next;
        } else if (loop) {
            // Keeping the overshoot holds the loop in time: length 2, position 1.9 and step 0.25
            // give 0.15. Length 0 is handled apart because fmod by 0 yields NaN.
            m_timeSeconds = length > 0.0 ? std::fmod(next, length) : 0.0;
        } else {
            stop();
        }
    }

    for (OneShot& shot : m_oneShots) {
        if (!shot.fresh) shot.timeSeconds += step;
    }
    // A one-shot not yet collected is kept even when its clip has length 0, so it can still reach
    // a mix.
    std::erase_if(m_oneShots, [](const OneShot& shot) {
        return !shot.fresh && shot.timeSeconds + kTimeEpsilon >= shot.clip->lengthSeconds();
    });
}

void AudioSource::collectVoices(std::vector<AudioVoice>& out) {
    // One voice object is reused for each push, so a field that differs between the main clip and
    // the one-shots must be set in both places, or the earlier value carries over.
    AudioVoice voice;
    voice.source = this;
    voice.pitch = effectivePitch();
    voice.spatialBlend = std::clamp(spatialBlend, 0.0f, 1.0f);
    voice.position = transform().position();

    if (isPlaying()) {
        voice.id = m_voiceId;
        voice.clip = m_playingClip;
        voice.timeSeconds = static_cast<float>(m_timeSeconds);
        voice.gain = effectiveVolume();
        voice.loop = loop;
        voice.oneShot = false;
        out.push_back(voice);
        // From here advance() may move the sound. A paused clip is not collected, so one paused
        // before its first mix still begins at 0 after unPause().
        m_fresh = false;
    }
    for (OneShot& shot : m_oneShots) {
        voice.id = shot.voiceId;
        voice.clip = shot.clip;
        voice.timeSeconds = static_cast<float>(shot.timeSeconds);
        voice.gain = effectiveVolume(shot.volumeScale);
        voice.loop = false;
        voice.oneShot = true;
        out.push_back(voice);
        shot.fresh = false;
    }
}

}  // namespace ds
