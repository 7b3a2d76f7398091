#pragma once

// Private to platform/audio: what the audio model keeps for one engine.

#include <vector>

#include "platform/audio/AudioHistory.h"
#include "platform/core/Engine.h"

namespace ds {

class AudioListener;
class AudioSource;

namespace detail {

/// The listener's master volume and pause, the enabled listeners and sources and the sounds
/// started, of one engine: a second engine in the process hears and silences only its own.
struct AudioState {
    float volume = 1.0f;
    bool paused = false;
    std::vector<const AudioListener*> listeners;  // enable order
    std::vector<AudioSource*> sources;            // enable order
    // The sounds started, oldest first: the first historySize entries. The rest are dropped
    // entries kept as slots, so recording reuses their names' buffers instead of allocating.
    std::vector<StartedSound> history;
    std::size_t historySize = 0;
};

/// `engine`'s state, made on first use.
inline AudioState& audioState(Engine& engine) {
    if (AudioState* state = engine.services().find<AudioState>()) return *state;
    return engine.services().own<AudioState>(std::make_unique<AudioState>());
}

/// `engine`'s state, or nullptr while nothing has made it (every value then at its default).
inline const AudioState* findAudioState(const Engine& engine) { return engine.services().find<AudioState>(); }

}  // namespace detail
}  // namespace ds
