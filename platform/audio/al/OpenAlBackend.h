#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/core/Result.h"

namespace ds {

struct AlDevice;  // the device and its context; defined where OpenAL's headers are included

/// Plays the audio model on OpenAL Soft: one AL source per voice (one-shots included), one AL
/// buffer per clip uploaded the first time it is heard. Sources of voices that end are stopped and
/// kept for the next voice, so a steady mix allocates nothing. Owns its device and context and
/// closes them when it dies. Main thread only; at most one backend is alive at a time (OpenAL's
/// current context is process-wide).
class OpenAlBackend final : public AudioBackend {
public:
    /// Playback rates OpenAL is handed; the model keeps the game's own value. A rate of 0 (or not a
    /// number) holds the voice where it is, as the model does.
    static constexpr float kMinPitch = 1.0f / 64.0f;
    static constexpr float kMaxPitch = 8.0f;

    /// The system's default output device. Fails when there is none; OpenAL's and ALSA's probing
    /// messages are kept off stderr either way.
    static Result<std::unique_ptr<OpenAlBackend>> openDevice();
    /// A device that mixes into memory only (ALC_SOFT_loopback), read with render(): no sound card,
    /// no timing, the same output for the same mixes. Stereo, 32-bit float, without HRTF.
    static Result<std::unique_ptr<OpenAlBackend>> openLoopback(int sampleRateHz = 44100);

    ~OpenAlBackend() override;
    OpenAlBackend(const OpenAlBackend&) = delete;
    OpenAlBackend& operator=(const OpenAlBackend&) = delete;

    void submit(const AudioMix& mix) override;

    /// Loopback devices only: mixes the next `interleavedStereo.size() / 2` frames (left, right).
    void render(std::span<float> interleavedStereo);
    bool isLoopback() const;

    /// Voices that hold an AL source now.
    std::size_t activeVoiceCount() const { return m_playing.size(); }
    /// AL sources made so far, in use or waiting in the pool.
    std::size_t sourceCount() const { return m_sourceCount; }
    /// AL buffers alive (one per clip heard).
    std::size_t bufferCount() const { return m_buffers.size(); }
    /// Where OpenAL plays voice `voiceId`, in seconds of its clip; empty when it holds no source.
    std::optional<float> offsetSeconds(std::uint64_t voiceId) const;
    /// True while the voice's AL source is playing (not paused, stopped or waiting to start).
    bool isRunning(std::uint64_t voiceId) const;
    /// AL errors seen at the end of a submit (each is logged once).
    std::uint32_t alErrorCount() const { return m_alErrors; }

private:
    struct ClipBuffer {
        unsigned buffer = 0;
        std::uint32_t revision = 0;
    };
    struct Playing {
        std::uint64_t id = 0;
        unsigned source = 0;
        const AudioClip* clip = nullptr;
        std::uint32_t revision = 0;
        bool running = false;  // told to play (not paused by a hold or a pitch of 0)
        bool seen = false;     // in the mix being submitted
    };

    /// A backend on `device`, with a context made with `attributes` (0-terminated, or null).
    static Result<std::unique_ptr<OpenAlBackend>> adopt(std::unique_ptr<AlDevice> device, const int* attributes);
    OpenAlBackend() = default;
    void makeCurrent() const;
    /// The clip's buffer at its current revision, uploading it if needed; 0 for a clip without samples.
    unsigned bufferFor(const AudioClip& clip);
    /// Takes a source from the pool (or makes one); 0 when OpenAL has none left.
    unsigned takeSource();
    void startVoice(const AudioVoice& voice, unsigned buffer);
    void update(Playing& playing, const AudioVoice& voice, const AudioMix& mix);
    void release(Playing& playing);
    void placeListener(const AudioMix& mix);
    void checkErrors();

    // Outlives every source and buffer: ~OpenAlBackend frees them first.
    std::unique_ptr<AlDevice> m_al;

    std::unordered_map<const AudioClip*, ClipBuffer> m_buffers;
    std::vector<Playing> m_playing;      // reused every submit
    std::vector<unsigned> m_freeSources; // stopped, with no buffer attached
    std::size_t m_sourceCount = 0;
    std::uint32_t m_alErrors = 0;
};

/// The backend of a window run: OpenAL on the default device, or, when there is no device, the
/// silent backend and exactly one line on the log saying so.
std::unique_ptr<AudioBackend> openAudioBackend();

}  // namespace ds
