/*
 * Each frame ends by advancing the enabled sources, then gathering their voices into one mix for
 * the backend. Advancing comes first, so the mix carries this frame's positions. While sound is on
 * hold the advance is skipped but a mix still goes out, marked held. Sources being destroyed are
 * left out of both passes.
 */
#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/NullAudioBackend.h"

namespace ds {

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend) { setBackend(std::move(backend)); }

void AudioSystem::setBackend(std::unique_ptr<AudioBackend> backend) {
    // Null becomes the silent backend here, so submit() can use m_backend unchecked.
    m_backend = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
}

void AudioSystem::frameEnd(Engine& engine) {
    if (!AudioListener::holding(engine)) {
        const double seconds = engine.time().unscaledDeltaTime();
        for (AudioSource* source : AudioSource::enabledSources(engine)) {
            if (!source->isDestroying()) source->advance(seconds);
        }
    }
    submit(engine);
}

// The flag is ignored: submit() reads the hold state itself.
void AudioSystem::applicationPaused(Engine& engine, bool) { submit(engine); }

void AudioSystem::submit(Engine& engine) {
    m_voices.clear();
    for (AudioSource* source : AudioSource::enabledSources(engine)) {
        if (!source->isDestroying()) source->collectVoices(m_voices);
    }
    AudioMix mix;
    mix.voices = m_voices;
    mix.held = AudioListener::holding(engine);
    if (const AudioListener* listener = AudioListener::active(engine)) {
        mix.hasListener = true;
        mix.listenerPosition = listener->transform().position();
        mix.listenerRotation = listener->transform().rotation();
    }
    m_backend->submit(mix);
}

}  // namespace ds
