#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/audio/AudioClip.h"

namespace ds {

/// The game's sound clips by name. There is one per process (`audioLibrary()`), alive until the
/// process exits, so clips outlive every engine, scene and component that names them; a scene
/// builder can add its procedural sounds every time it runs. Main thread only.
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

/// The process-wide clip library.
AudioLibrary& audioLibrary();

}  // namespace ds
