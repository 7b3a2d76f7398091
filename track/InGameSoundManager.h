#pragma once

#include <cstdint>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace ds {
class AudioSource;
}

namespace game {

/// One-shot sounds of the in-race buttons.
class InGameSoundManager : public ds::Component {
    DS_COMPONENT(InGameSoundManager)
public:
    ds::Ref<ds::AudioSource> soundAudioSource;
    ds::AudioClipRef pauseButtonClip;
    ds::AudioClipRef buttonUIClip;
    ds::AudioClipRef boosterUIClip;
    ds::AudioClipRef reSpawnClip;

    /// 0 pause, 1 button, 2 booster, 3 respawn; any other number plays nothing.
    void PlayUIAudio(std::int32_t ID);

    static void describe(ds::TypeBuilder<InGameSoundManager>& t);

protected:
    void onStart() override;
};

}  // namespace game
