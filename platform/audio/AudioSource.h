#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace ds {

/// Plays a clip from its object, plus any number of overlapping one-shots. Playback runs on
/// unscaled frame time times the pitch, so it is not slowed by the time scale, and holds while
/// the listener or the application is paused. The AudioSystem advances it at the end of each
/// frame; a new sound starts at position 0 in the frame's mix and advances from the next frame.
/// Disabling the source, or deactivating or destroying its object, stops everything it plays.
class AudioSource : public Component {
    DS_COMPONENT(AudioSource)
public:
    ~AudioSource() override;

    AudioClipRef clip;         ///< what play() plays; assigning another clip stops the current one
    float volume = 1.0f;       ///< 0..1 (clamped when heard)
    float pitch = 1.0f;        ///< playback rate; values <= 0 hold the position
    bool mute = false;         ///< silent but still playing (time runs on)
    bool loop = false;
    bool playOnAwake = true;   ///< play() whenever the source becomes enabled and active
    float spatialBlend = 0.0f; ///< 0: flat (2D) .. 1: placed at the object (3D)

    /// Plays `clip` from the start (restarting it when already playing). Ignored with a warning
    /// when the source is not active and enabled, and silently when there is no clip.
    void play();
    /// Stops the clip and rewinds it; one-shots play on.
    void stop();
    /// Holds the clip where it is; isPlaying() reads false until unPause().
    void pause();
    /// Resumes a paused clip from where it was.
    void unPause();
    /// Plays `oneShot` once on top of whatever the source plays, at volume × `volumeScale`
    /// (>= 0), with the source's pitch and mute. It does not stop or replace the clip.
    void playOneShot(AudioClipRef oneShot, float volumeScale = 1.0f);

    /// The clip is playing (not paused, stopped or ended). One-shots do not count.
    bool isPlaying() const;
    /// Playback position of the clip in seconds; 0 when stopped.
    float time() const { return static_cast<float>(m_timeSeconds); }
    /// Number of playOneShot calls that played something, since the source was made.
    int oneShotCount() const { return m_oneShotCount; }
    AudioClipRef lastOneShotClip() const { return m_lastOneShot; }
    /// One-shots still sounding.
    std::size_t activeOneShotCount() const { return m_oneShots.size(); }

    /// What is heard of this source: volume × `volumeScale` × the listener's volume, 0 when muted
    /// or while sound is on hold. The one place gains are computed.
    float effectiveVolume(float volumeScale = 1.0f) const;
    /// The rate playback advances at (pitch, never below 0).
    float effectivePitch() const;

    static void describe(TypeBuilder<AudioSource>& t);

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class AudioSystem;

    struct OneShot {
        const AudioClip* clip = nullptr;
        double timeSeconds = 0.0;
        float volumeScale = 1.0f;
        std::uint64_t voiceId = 0;
        bool fresh = true;  // not yet in a mix: it starts at 0 there
    };

    /// Enabled sources of `engine`, in enable order.
    static std::span<AudioSource* const> enabledSources(const Engine& engine);
    /// Advances the clip and one-shots by `seconds` of unscaled time; ends what has played out.
    void advance(double seconds);
    /// Appends what this source makes heard; marks new sounds as handed over.
    void collectVoices(std::vector<AudioVoice>& out);
    void record(const AudioClip& played, float volumeScale, bool oneShot) const;
    void stopAll();

    const AudioClip* m_playingClip = nullptr;  // the clip play() started; null when stopped
    double m_timeSeconds = 0.0;
    std::uint64_t m_voiceId = 0;
    bool m_paused = false;
    bool m_fresh = false;
    std::vector<OneShot> m_oneShots;
    int m_oneShotCount = 0;
    AudioClipRef m_lastOneShot;
};

}  // namespace ds
