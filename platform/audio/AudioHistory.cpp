#include "platform/audio/AudioHistory.h"

#include <algorithm>

#include "platform/audio/AudioState.h"

namespace ds {

void AudioHistory::record(Engine& engine, std::string_view clip, std::string_view source, float volume,
                          float effectiveVolume, bool oneShot, std::uint64_t frame) {
    detail::AudioState& state = detail::audioState(engine);
    auto& slots = state.history;
    if (state.historySize >= kCapacity) {
        // Drop the older half at once, so a long run trims rarely and never grows; the dropped
        // entries move behind the kept ones as slots for the next sounds.
        std::rotate(slots.begin(), slots.begin() + static_cast<std::ptrdiff_t>(kCapacity / 2),
                    slots.begin() + static_cast<std::ptrdiff_t>(state.historySize));
        state.historySize -= kCapacity / 2;
    }
    if (state.historySize == slots.size()) {
        // The whole history's slots at the first sound, before the names scatter among the
        // pages of whatever scene is running.
        slots.reserve(kCapacity);
        slots.emplace_back();
    }
    StartedSound& sound = slots[state.historySize++];
    sound.clip.assign(clip);
    sound.source.assign(source);
    sound.volume = volume;
    sound.effectiveVolume = effectiveVolume;
    sound.oneShot = oneShot;
    sound.frame = frame;
}

std::span<const StartedSound> AudioHistory::entries(const Engine& engine) {
    const detail::AudioState* state = detail::findAudioState(engine);
    return state != nullptr ? std::span<const StartedSound>(state->history.data(), state->historySize)
                            : std::span<const StartedSound>();
}

std::size_t AudioHistory::countOf(const Engine& engine, std::string_view clip) {
    const auto entries = AudioHistory::entries(engine);
    return static_cast<std::size_t>(
        std::count_if(entries.begin(), entries.end(), [clip](const StartedSound& s) { return s.clip == clip; }));
}

void AudioHistory::clear(Engine& engine) { detail::audioState(engine).historySize = 0; }

}  // namespace ds
