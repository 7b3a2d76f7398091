/*
 * Keeps the engine's master volume and pause, and the list of enabled listeners, in the audio
 * state shared with the sources. Readers accept that no state exists yet and then answer full
 * volume, not paused and no listener.
 */
#include "platform/audio/AudioListener.h"

#include <algorithm>
#include <vector>

#include "platform/audio/AudioState.h"
#include "platform/core/Engine.h"

namespace ds {

DS_DEFINE_COMPONENT(AudioListener, Component)

float AudioListener::volume(const Engine& engine) {
    const detail::AudioState* state = detail::findAudioState(engine);
    return state != nullptr ? state->volume : 1.0f;
}

void AudioListener::setVolume(Engine& engine, float volume) {
    detail::audioState(engine).volume = std::clamp(volume, 0.0f, 1.0f);
}

bool AudioListener::paused(const Engine& engine) {
    const detail::AudioState* state = detail::findAudioState(engine);
    return state != nullptr && state->paused;
}

void AudioListener::setPaused(Engine& engine, bool paused) { detail::audioState(engine).paused = paused; }

bool AudioListener::holding(const Engine& engine) { return paused(engine) || engine.applicationPaused(); }

const AudioListener* AudioListener::active(const Engine& engine) {
    const detail::AudioState* state = detail::findAudioState(engine);
    if (state == nullptr) return nullptr;
    // The list is in enable order, so the listener enabled longest wins; one being destroyed is
    // passed over even while still listed.
    for (const AudioListener* listener : state->listeners) {
        if (!listener->isDestroying()) return listener;
    }
    return nullptr;
}

void AudioListener::describe(TypeBuilder<AudioListener>& t) {
    // Both properties have a getter only and report engine-wide values, the same from each
    // listener of an engine.
    t.property("volume", [](const AudioListener& l) { return AudioListener::volume(l.engine()); })
        .property("pause", [](const AudioListener& l) { return AudioListener::paused(l.engine()); });
}

void AudioListener::onEnable() { detail::audioState(engine()).listeners.push_back(this); }

// The list holds bare pointers, so a listener must leave it here or active() could return one that
// is disabled or gone.
void AudioListener::onDisable() { std::erase(detail::audioState(engine()).listeners, this); }

AudioListener::~AudioListener() = default;

}  // namespace ds
