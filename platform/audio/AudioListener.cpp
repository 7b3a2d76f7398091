#include "platform/audio/AudioListener.h"

#include <algorithm>
#include <vector>

#include "platform/core/Engine.h"

namespace ds {

DS_DEFINE_COMPONENT(AudioListener, Component)

namespace {
struct ListenerGlobals {
    float volume = 1.0f;
    bool paused = false;
    std::vector<const AudioListener*> enabled;  // enable order
};

ListenerGlobals& globals() {
    static ListenerGlobals state;
    return state;
}
}  // namespace

float AudioListener::volume() { return globals().volume; }

void AudioListener::setVolume(float volume) { globals().volume = std::clamp(volume, 0.0f, 1.0f); }

bool AudioListener::paused() { return globals().paused; }

void AudioListener::setPaused(bool paused) { globals().paused = paused; }

bool AudioListener::holding(const Engine& engine) { return globals().paused || engine.applicationPaused(); }

const AudioListener* AudioListener::active(const Engine& engine) {
    for (const AudioListener* listener : globals().enabled) {
        if (&listener->object().scene().engine() == &engine && !listener->isDestroying()) return listener;
    }
    return nullptr;
}

void AudioListener::describe(TypeBuilder<AudioListener>& t) {
    t.property("volume", [](const AudioListener&) { return AudioListener::volume(); })
        .property("pause", [](const AudioListener&) { return AudioListener::paused(); });
}

void AudioListener::onEnable() { globals().enabled.push_back(this); }

void AudioListener::onDisable() { std::erase(globals().enabled, this); }

AudioListener::~AudioListener() { std::erase(globals().enabled, this); }

}  // namespace ds
