#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ds {

class Engine;

/// One sound a source started: a play() or a playOneShot().
struct StartedSound {
    std::string clip;             ///< the clip's name
    std::string source;           ///< the name of the source's object
    float volume = 0.0f;          ///< the source's volume (times the one-shot's scale), 0..1
    float effectiveVolume = 0.0f; ///< what was heard at the start: after mute, listener volume and pause
    bool oneShot = false;
    std::uint64_t frame = 0;      ///< the engine's frame count when it started
};

/// Every sound started in an engine, oldest first, for tests and scripts to read back (what
/// the log is for text). Keeps the last kCapacity entries. Main thread only.
class AudioHistory {
public:
    /// A stretch of play's worth for a test to read back; little to hold over a long run.
    static constexpr std::size_t kCapacity = 256;

    /// Records a sound; the names are copied into a slot that keeps its buffers, so a long run
    /// records without allocating (a name longer than the slot's held before grows it once).
    static void record(Engine& engine, std::string_view clip, std::string_view source, float volume,
                       float effectiveVolume, bool oneShot, std::uint64_t frame);
    /// Valid until the next record or clear.
    static std::span<const StartedSound> entries(const Engine& engine);
    /// How many kept entries played the clip named `clip`.
    static std::size_t countOf(const Engine& engine, std::string_view clip);
    static void clear(Engine& engine);
};

}  // namespace ds
