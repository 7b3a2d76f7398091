/*
 * Stores each engine's clips by name at stable addresses, so a sound can be replaced while
 * references to it stay in use.
 */
#include "platform/audio/AudioLibrary.h"

#include "platform/core/Engine.h"

namespace ds {

const AudioClip& AudioLibrary::add(AudioClip clip) {
    auto it = m_clips.find(clip.name());
    if (it == m_clips.end()) {
        // Copied first, since the clip, name included, is moved from in the same call.
        std::string name = clip.name();
        it = m_clips.emplace(std::move(name), std::make_unique<AudioClip>(std::move(clip))).first;
        return *it->second;
    }
    AudioClip& existing = *it->second;
    // Read before the assignment overwrites it: 2 becomes 3 even if the incoming clip holds 0.
    const std::uint32_t revision = existing.m_revision + 1;
    existing = std::move(clip);
    existing.m_revision = revision;
    return existing;
}

const AudioClip* AudioLibrary::find(std::string_view name) const {
    auto it = m_clips.find(name);
    return it == m_clips.end() ? nullptr : it->second.get();
}

AudioLibrary& audioLibrary(Engine& engine) { return engine.services().findOrMake<AudioLibrary>(); }

}  // namespace ds
