#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/audio/AudioClip.h"

namespace ds {

/// The game's sound clips by name. Each engine has its own (`audioLibrary(engine)`), alive as long
/// as the engine, so clips outlive every scene and component that names them and two engines in
/// one process share none; a scene builder can add its procedural sounds every time it runs.
/// Main thread only.
class AudioLibrary {
public:
    /// Adds the clip. A clip of the same name is replaced in place (its revision goes up), so
    /// references to it stay valid and hear the new sound.
    const AudioClip& add(AudioClip clip);
    const AudioClip* find(std::string_view name) const;
    std::size_t size() const { return m_clips.size(); }

private:
    // Boxed so a clip's address survives later additions.
    std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> m_clips;
};

class Engine;

/// The clip library of `engine`, made on first use.
AudioLibrary& audioLibrary(Engine& engine);

}  // namespace ds
