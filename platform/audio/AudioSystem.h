#pragma once

#include <memory>
#include <span>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/core/Engine.h"

namespace ds {

/// Runs the audio model: at the end of every frame it advances the playing sources of its engine
/// by the unscaled frame time (not while sound is on hold) and hands what should be heard to its
/// backend. Add it with `engine.addSystem(...)`; remove it before it dies if the engine runs on.
/// Without a backend of its own it uses a NullAudioBackend. No allocation per frame once the
/// number of voices has peaked.
class AudioSystem final : public EngineSystem {
public:
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend = nullptr);

    /// Swaps the backend (nullptr: the silent one); the next mix goes to the new one.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend() { return *m_backend; }

    /// The voices of the last mix handed to the backend; valid until the next one.
    std::span<const AudioVoice> voices() const { return m_voices; }

    void frameEnd(Engine& engine) override;
    /// Hands over a held (silent) mix at once: a paused phone app may run no further frame.
    void applicationPaused(Engine& engine, bool paused) override;

private:
    void submit(Engine& engine);

    std::unique_ptr<AudioBackend> m_backend;
    std::vector<AudioVoice> m_voices;  // reused every frame
};

}  // namespace ds
