#pragma once

#include "platform/core/Component.h"

namespace ds {

class Engine;

/// The ears of the scene (usually on the camera's object): spatial sounds are heard from its
/// placement. Its volume and pause are a master control of the engine: they hold with or
/// without a listener in the scene, across scene loads, and for that engine only.
class AudioListener : public Component {
    DS_COMPONENT(AudioListener)
public:
    ~AudioListener() override;

    /// Master volume 0..1 (values outside are clamped); every source's effective volume is scaled by it.
    static float volume(const Engine& engine);
    static void setVolume(Engine& engine, float volume);
    /// While paused, every source is silent and holds its playback position.
    static bool paused(const Engine& engine);
    static void setPaused(Engine& engine, bool paused);
    /// Sound is on hold: the listener is paused or `engine`'s application is.
    static bool holding(const Engine& engine);

    /// The first enabled listener of `engine`'s scenes, or nullptr.
    static const AudioListener* active(const Engine& engine);

    static void describe(TypeBuilder<AudioListener>& t);

protected:
    void onEnable() override;
    void onDisable() override;
};

}  // namespace ds
