#include "platform/audio/al/OpenAlBackend.h"

#include <fcntl.h>
#include <unistd.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
// The browser's OpenAL has no effects extension, and so no effect sends to turn off.
#if __has_include(<AL/efx.h>)
#include <AL/efx.h>
#define DS_AL_NO_EFFECT_SENDS ALC_MAX_AUXILIARY_SENDS, 0,
#else
#define DS_AL_NO_EFFECT_SENDS
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/audio/NullAudioBackend.h"
#include "platform/core/Log.h"

namespace ds {

namespace {

// Sources fade with distance like a car heard from the road: full within a few car lengths.
constexpr float kReferenceDistance = 6.0f;  // metres
constexpr float kMaxDistance = 300.0f;      // metres

/// The game's frame is left-handed (+z forward), OpenAL's right-handed (-z forward, listener's
/// default "at"): negating z is the whole conversion. Every position and direction handed to
/// OpenAL goes through here.
struct AlVector {
    ALfloat x, y, z;
};
AlVector toAlFrame(const Vec3& v) { return {v.x, v.y, -v.z}; }

/// Keeps stderr quiet while OpenAL probes for a device: ALSA writes its own complaints straight
/// to the stream when there is no sound card, and our log says what matters in one line.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (m_saved >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        if (m_saved < 0) return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int m_saved = -1;
};

float finiteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

/// The model's place in the voice's clip, as an offset OpenAL accepts.
float clipSeconds(const AudioVoice& voice) {
    return std::clamp(finiteOr(voice.timeSeconds, 0.0f), 0.0f, voice.clip->lengthSeconds());
}

}  // namespace

/// Owns an OpenAL device and its context, closed in reverse order of opening.
struct AlDevice {
    struct DeviceCloser {
        void operator()(ALCdevice* handle) const { alcCloseDevice(handle); }
    };
    struct ContextDestroyer {
        void operator()(ALCcontext* handle) const {
            if (alcGetCurrentContext() == handle) alcMakeContextCurrent(nullptr);
            alcDestroyContext(handle);
        }
    };

    std::unique_ptr<ALCdevice, DeviceCloser> device;
    std::unique_ptr<ALCcontext, ContextDestroyer> context;  // declared second: destroyed first
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;       // loopback devices only
};

Result<std::unique_ptr<OpenAlBackend>> OpenAlBackend::openDevice() {
    ALCdevice* device = nullptr;
    {
        QuietStderr quiet;
        device = alcOpenDevice(nullptr);
    }
    if (device == nullptr) return Error{"OpenAL found no output device"};
    auto owned = std::make_unique<AlDevice>();
    owned->device.reset(device);
    // No effect sends: the game uses none, and each of OpenAL's voices otherwise keeps the
    // filters and gains of two for every channel (about 0.7 MB over the context's voices).
    const ALCint attributes[] = {DS_AL_NO_EFFECT_SENDS 0};
    return adopt(std::move(owned), attributes);
}

Result<std::unique_ptr<OpenAlBackend>> OpenAlBackend::openLoopback(int sampleRateHz) {
    if (sampleRateHz <= 0) return Error{fmt::format("loopback sample rate must be > 0 Hz, got {}", sampleRateHz)};
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
        return Error{"OpenAL has no ALC_SOFT_loopback extension"};
    }
    // Extension entry points come as untyped addresses; these names have these signatures.
    const auto openLoopbackDevice =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    const auto formatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    const auto renderSamples =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (openLoopbackDevice == nullptr || formatSupported == nullptr || renderSamples == nullptr) {
        return Error{"OpenAL's loopback entry points are missing"};
    }
    auto owned = std::make_unique<AlDevice>();
    owned->device.reset(openLoopbackDevice(nullptr));
    owned->renderSamples = renderSamples;
    if (!owned->device) return Error{"OpenAL could not open a loopback device"};
    if (formatSupported(owned->device.get(), sampleRateHz, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) != ALC_TRUE) {
        return Error{fmt::format("OpenAL cannot mix float stereo at {} Hz", sampleRateHz)};
    }
    // HRTF off: plain panning, so a test can tell left from right by level.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, sampleRateHz, ALC_HRTF_SOFT, ALC_FALSE, DS_AL_NO_EFFECT_SENDS 0};
    return adopt(std::move(owned), attributes);
}

Result<std::unique_ptr<OpenAlBackend>> OpenAlBackend::adopt(std::unique_ptr<AlDevice> device, const int* attributes) {
    {
        QuietStderr quiet;
        device->context.reset(alcCreateContext(device->device.get(), attributes));
    }
    if (!device->context) return Error{"OpenAL could not create a context on its device"};
    std::unique_ptr<OpenAlBackend> backend(new OpenAlBackend());
    backend->m_al = std::move(device);
    backend->makeCurrent();
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alGetError();
    return backend;
}

OpenAlBackend::~OpenAlBackend() {
    if (!m_al) return;
    makeCurrent();
    for (const Playing& playing : m_playing) {
        alSourceStop(playing.source);
        alSourcei(playing.source, AL_BUFFER, 0);
        alDeleteSources(1, &playing.source);
    }
    for (const unsigned source : m_freeSources) alDeleteSources(1, &source);
    for (const auto& [clip, entry] : m_buffers) alDeleteBuffers(1, &entry.buffer);
    // m_al closes the context, then the device.
}

void OpenAlBackend::makeCurrent() const {
    if (alcGetCurrentContext() != m_al->context.get()) alcMakeContextCurrent(m_al->context.get());
}

bool OpenAlBackend::isLoopback() const { return m_al->renderSamples != nullptr; }

void OpenAlBackend::render(std::span<float> interleavedStereo) {
    DS_ASSERT(isLoopback(), "render() mixes a loopback device only; open one with openLoopback()");
    if (!isLoopback()) return;
    makeCurrent();
    m_al->renderSamples(m_al->device.get(), interleavedStereo.data(),
                        static_cast<ALCsizei>(interleavedStereo.size() / 2));
}

std::optional<float> OpenAlBackend::offsetSeconds(std::uint64_t voiceId) const {
    for (const Playing& playing : m_playing) {
        if (playing.id != voiceId) continue;
        makeCurrent();
        ALfloat seconds = 0.0f;
        alGetSourcef(playing.source, AL_SEC_OFFSET, &seconds);
        return seconds;
    }
    return std::nullopt;
}

bool OpenAlBackend::isRunning(std::uint64_t voiceId) const {
    for (const Playing& playing : m_playing) {
        if (playing.id != voiceId) continue;
        makeCurrent();
        ALint state = AL_INITIAL;
        alGetSourcei(playing.source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }
    return false;
}

void OpenAlBackend::submit(const AudioMix& mix) {
    makeCurrent();
    placeListener(mix);
    for (Playing& playing : m_playing) playing.seen = false;

    for (const AudioVoice& voice : mix.voices) {
        if (voice.clip == nullptr) continue;
        auto found = std::find_if(m_playing.begin(), m_playing.end(),
                                  [&voice](const Playing& playing) { return playing.id == voice.id; });
        if (found == m_playing.end()) {
            const unsigned buffer = bufferFor(*voice.clip);
            if (buffer == 0) continue;  // a clip made from a length alone has nothing to hear
            startVoice(voice, buffer);
            if (m_playing.empty() || m_playing.back().id != voice.id) continue;
            found = m_playing.end() - 1;
        }
        found->seen = true;
        update(*found, voice, mix);
    }

    // Voices missing from the mix have stopped: their sources go back to the pool.
    for (std::size_t i = 0; i < m_playing.size();) {
        if (m_playing[i].seen) {
            ++i;
            continue;
        }
        release(m_playing[i]);
        m_playing[i] = m_playing.back();
        m_playing.pop_back();
    }
    checkErrors();
}

void OpenAlBackend::placeListener(const AudioMix& mix) {
    const Vec3 position = mix.hasListener ? mix.listenerPosition : kVec3Zero;
    const Quat rotation = mix.hasListener ? mix.listenerRotation : kQuatIdentity;
    const AlVector at = toAlFrame(rotation * kForward);
    const AlVector up = toAlFrame(rotation * kUp);
    const AlVector place = toAlFrame(position);
    const ALfloat orientation[] = {at.x, at.y, at.z, up.x, up.y, up.z};
    alListener3f(AL_POSITION, place.x, place.y, place.z);
    alListenerfv(AL_ORIENTATION, orientation);
}

unsigned OpenAlBackend::bufferFor(const AudioClip& clip) {
    if (!clip.hasSamples()) return 0;
    auto found = m_buffers.find(&clip);
    if (found != m_buffers.end() && found->second.revision == clip.revision()) return found->second.buffer;

    if (found != m_buffers.end()) {
        // The library replaced the clip: no source may hold the old buffer when it is deleted.
        for (Playing& playing : m_playing) {
            if (playing.clip != &clip) continue;
            alSourceStop(playing.source);
            alSourcei(playing.source, AL_BUFFER, 0);
            playing.running = false;
        }
        alDeleteBuffers(1, &found->second.buffer);
        m_buffers.erase(found);
    }

    std::vector<ALshort> pcm(clip.samples().size());
    std::transform(clip.samples().begin(), clip.samples().end(), pcm.begin(), [](float sample) {
        const float clamped = std::clamp(finiteOr(sample, 0.0f), -1.0f, 1.0f);
        return static_cast<ALshort>(std::lround(clamped * 32767.0f));
    });
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (buffer == 0) return 0;
    alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(ALshort)),
                 clip.sampleRateHz());
    m_buffers.emplace(&clip, ClipBuffer{buffer, clip.revision()});
    // OpenAL holds the clip in 16 bits now; the float samples (twice the size) are not needed
    // while the buffer lives.
    clip.releaseMadeSamples();
    return buffer;
}

unsigned OpenAlBackend::takeSource() {
    if (!m_freeSources.empty()) {
        const unsigned source = m_freeSources.back();
        m_freeSources.pop_back();
        return source;
    }
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR || source == 0) {
        Log::warningOnce("OpenAlBackend.sources", "OpenAL has no source left: extra sounds stay silent");
        return 0;
    }
    ++m_sourceCount;
    alSourcef(source, AL_REFERENCE_DISTANCE, kReferenceDistance);
    alSourcef(source, AL_MAX_DISTANCE, kMaxDistance);
    alSourcef(source, AL_ROLLOFF_FACTOR, 1.0f);
    return source;
}

void OpenAlBackend::startVoice(const AudioVoice& voice, unsigned buffer) {
    const unsigned source = takeSource();
    if (source == 0) return;
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcef(source, AL_SEC_OFFSET, clipSeconds(voice));
    Playing playing;
    playing.id = voice.id;
    playing.source = source;
    playing.clip = voice.clip;
    playing.revision = voice.clip->revision();
    m_playing.push_back(playing);
}

void OpenAlBackend::update(Playing& playing, const AudioVoice& voice, const AudioMix& mix) {
    const unsigned source = playing.source;
    if (playing.revision != voice.clip->revision()) {
        const unsigned buffer = bufferFor(*voice.clip);
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcef(source, AL_SEC_OFFSET, clipSeconds(voice));
        playing.revision = voice.clip->revision();
        playing.running = false;
    }

    alSourcef(source, AL_GAIN, std::clamp(finiteOr(voice.gain, 0.0f), 0.0f, 1.0f));
    // A rate of 0 holds the voice in the model; OpenAL wants a rate above 0, so it pauses instead.
    const bool standsStill = !(voice.pitch > 0.0f);
    if (!standsStill) alSourcef(source, AL_PITCH, std::clamp(finiteOr(voice.pitch, kMaxPitch), kMinPitch, kMaxPitch));
    alSourcei(source, AL_LOOPING, voice.loop ? AL_TRUE : AL_FALSE);

    const float blend = std::clamp(finiteOr(voice.spatialBlend, 0.0f), 0.0f, 1.0f);
    if (blend <= 0.0f) {
        // Flat: at the listener's ears wherever they are.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    } else {
        const Vec3 ears = mix.hasListener ? mix.listenerPosition : kVec3Zero;
        const AlVector place = toAlFrame(ears + (voice.position - ears) * blend);
        alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(source, AL_POSITION, place.x, place.y, place.z);
    }

    const bool shouldRun = !mix.held && !standsStill;
    if (shouldRun && !playing.running) {
        alSourcePlay(source);  // starts a new voice, resumes a paused one where it was
        playing.running = true;
    } else if (!shouldRun && playing.running) {
        alSourcePause(source);
        playing.running = false;
    } else if (shouldRun && voice.loop) {
        // Looping switched on after OpenAL played the clip out: carry on from the model's place.
        ALint state = AL_PLAYING;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED) {
            alSourcef(source, AL_SEC_OFFSET, clipSeconds(voice));
            alSourcePlay(source);
        }
    }
}

void OpenAlBackend::release(Playing& playing) {
    alSourceRewind(playing.source);
    alSourcei(playing.source, AL_BUFFER, 0);
    m_freeSources.push_back(playing.source);
}

void OpenAlBackend::checkErrors() {
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR) return;
    ++m_alErrors;
    Log::warningOnce("OpenAlBackend.error", fmt::format("OpenAL reported error 0x{:x} while playing the mix", error));
}

std::unique_ptr<AudioBackend> openAudioBackend() {
    auto opened = OpenAlBackend::openDevice();
    if (!opened.ok()) {
        Log::warning("No audio device ({}): the game runs without sound", opened.error().message);
        return std::make_unique<NullAudioBackend>();
    }
    return std::move(opened).value();
}

}  // namespace ds
