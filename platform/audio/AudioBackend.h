#pragma once

#include <cstdint>
#include <span>

#include "platform/audio/AudioClip.h"
#include "platform/core/Math.h"

namespace ds {

class AudioSource;

/// One sound that should be heard now: a source's clip or one of its one-shots.
struct AudioVoice {
    /// Stable for as long as this one playing lasts; every play() and one-shot gets a new id,
    /// and unPause() keeps it. Never 0.
    std::uint64_t id = 0;
    const AudioSource* source = nullptr;  ///< valid within the submit call only
    const AudioClip* clip = nullptr;      ///< never null
    float timeSeconds = 0.0f;             ///< playback position in the clip
    float gain = 0.0f;                    ///< effective volume 0..1 (AudioSource::effectiveVolume)
    float pitch = 1.0f;                   ///< playback rate, >= 0 (0: stands still)
    bool loop = false;
    bool oneShot = false;
    float spatialBlend = 0.0f;            ///< 0: flat (2D), 1: fully placed at `position`
    Vec3 position{0.0f};                  ///< the source's world position, in the game's frame
};

/// The whole audible state of one frame, as the AudioSystem hands it to a backend.
struct AudioMix {
    /// In the sources' enable order, each source's clip before its one-shots.
    std::span<const AudioVoice> voices;
    /// The listener or the application is paused: every voice holds its place (their gains are 0).
    bool held = false;
    bool hasListener = false;
    Vec3 listenerPosition{0.0f};          ///< world, game frame
    Quat listenerRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

/// What plays the model on a device. A voice whose id was in the previous mix and is missing now
/// has stopped; a new id starts at its `timeSeconds`. The game's frame is left-handed: a backend
/// on a right-handed API converts positions and rotations itself.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    /// Called at the end of every frame, and at once when the application pauses or resumes.
    virtual void submit(const AudioMix& mix) = 0;
};

}  // namespace ds
