#include "platform/audio/AudioHistory.h"

#include <algorithm>
#include <vector>

namespace ds {

namespace {
std::vector<StartedSound>& history() {
    static std::vector<StartedSound> entries;
    return entries;
}
}  // namespace

void AudioHistory::record(StartedSound sound) {
    auto& entries = history();
    if (entries.size() >= kCapacity) {
        // Drop the older half at once, so a long run trims rarely and never grows.
        entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(kCapacity / 2));
    }
    entries.push_back(std::move(sound));
}

std::span<const StartedSound> AudioHistory::entries() { return history(); }

std::size_t AudioHistory::countOf(std::string_view clip) {
    const auto& entries = history();
    return static_cast<std::size_t>(
        std::count_if(entries.begin(), entries.end(), [clip](const StartedSound& s) { return s.clip == clip; }));
}

void AudioHistory::clear() { history().clear(); }

}  // namespace ds
