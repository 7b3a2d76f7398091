/*
 * Keeps a single countdown sound per engine. The first component created claims the instance slot,
 * and a later one destroys its own object instead. At start the audio source on the same object is
 * fetched and played; the two operations restart or stop it and do nothing without a source.
 */
#include "track/InGameAudioManager.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"

namespace game {

ds::EngineInstance<InGameAudioManager> InGameAudioManager::instance;

DS_DEFINE_COMPONENT(InGameAudioManager, ds::Component)

void InGameAudioManager::describe(ds::TypeBuilder<InGameAudioManager>& t) {
    t.field("CountDownAudioSource", &InGameAudioManager::CountDownAudioSource)
        .operation("PlayCountDownAudio", &InGameAudioManager::PlayCountDownAudio)
        .operation("StopCountDownAudio", &InGameAudioManager::StopCountDownAudio);
}

void InGameAudioManager::onCreate() {
    InGameAudioManager* live = instance.get(engine());
    // Only a different live instance makes this one give way; returning early leaves the slot with
    // the first.
    if (live != nullptr && live != this) {
        engine().destroy(object());
        return;
    }
    instance.set(*this);
}

void InGameAudioManager::onStart() {
    CountDownAudioSource = getComponent<ds::AudioSource>();
    if (ds::AudioSource* source = CountDownAudioSource.get()) source->play();
}

void InGameAudioManager::PlayCountDownAudio() {
    if (ds::AudioSource* source = CountDownAudioSource.get()) {
        source->stop();
        source->play();
    }
}

void InGameAudioManager::StopCountDownAudio() {
    if (ds::AudioSource* source = CountDownAudioSource.get()) source->stop();
}

}  // namespace game
