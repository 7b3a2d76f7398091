#pragma once

#include "platform/core/Component.h"
#include "platform/core/EngineInstance.h"

namespace ds {
class AudioSource;
}

namespace game {

/// The race scene's countdown sound: one per scene (a second one removes its own object); it
/// starts playing when the scene starts.
class InGameAudioManager : public ds::Component {
    DS_COMPONENT(InGameAudioManager)
public:
    static ds::EngineInstance<InGameAudioManager> instance;
    ds::Ref<ds::AudioSource> CountDownAudioSource;

    void PlayCountDownAudio();
    void StopCountDownAudio();

    static void describe(ds::TypeBuilder<InGameAudioManager>& t);

protected:
    void onCreate() override;
    void onStart() override;
};

}  // namespace game
