/*
 * Turns a number into a clip and plays it on the audio source fetched from the same object at
 * start. Callers rely on the numbers, so renumbering the cases changes which sound they get.
 */
#include "track/InGameSoundManager.h"

#include "platform/audio/AudioSource.h"

namespace game {

DS_DEFINE_COMPONENT(InGameSoundManager, ds::Component)

void InGameSoundManager::describe(ds::TypeBuilder<InGameSoundManager>& t) {
    t.field("soundAudioSource", &InGameSoundManager::soundAudioSource)
        .field("pauseButtonClip", &InGameSoundManager::pauseButtonClip)
        .field("buttonUIClip", &InGameSoundManager::buttonUIClip)
        .field("boosterUIClip", &InGameSoundManager::boosterUIClip)
        .field("reSpawnClip", &InGameSoundManager::reSpawnClip)
        .operation("PlayUIAudio", &InGameSoundManager::PlayUIAudio);
}

void InGameSoundManager::onStart() { soundAudioSource = getComponent<ds::AudioSource>(); }

void InGameSoundManager::PlayUIAudio(std::int32_t ID) {
    ds::AudioSource* source = soundAudioSource.get();
    // Without an audio source the request is dropped, not kept for later.
    if (source == nullptr) return;
    switch (ID) {
        case 0: source->playOneShot(pauseButtonClip); break;
        case 1: source->playOneShot(buttonUIClip); break;
        case 2: source->playOneShot(boosterUIClip); break;
        case 3: source->playOneShot(reSpawnClip); break;
        default: break;
    }
}

}  // namespace game
