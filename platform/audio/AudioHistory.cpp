#include "platform/audio/AudioHistory.h"

#include <algorithm>

#include "platform/audio/AudioState.h"

namespace ds {

void AudioHistory::record(Engine& engine, StartedSound sound) {
    auto& entries = detail::audioState(engine).history;
    if (entries.size() >= kCapacity) {
        // Drop the older half at once, so a long run trims rarely and never grows.
        entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(kCapacity / 2));
    }
    entries.push_back(std::move(sound));
}

std::span<const StartedSound> AudioHistory::entries(const Engine& engine) {
    const detail::AudioState* state = detail::findAudioState(engine);
    return state != nullptr ? std::span<const StartedSound>(state->history) : std::span<const StartedSound>();
}

std::size_t AudioHistory::countOf(const Engine& engine, std::string_view clip) {
    const auto entries = AudioHistory::entries(engine);
    return static_cast<std::size_t>(
        std::count_if(entries.begin(), entries.end(), [clip](const StartedSound& s) { return s.clip == clip; }));
}

void AudioHistory::clear(Engine& engine) { detail::audioState(engine).history.clear(); }

}  // namespace ds
