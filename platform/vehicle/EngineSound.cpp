/*
 * Turns a car's rpm and throttle into the pitch and volume of an audio source. onStart fills empty
 * references and starts the loop, onEnable and onDisable start and stop it, and onFrame adjusts
 * the sound without ever restarting it.
 */
#include "platform/vehicle/EngineSound.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/core/SceneObject.h"
#include "platform/vehicle/CarController.h"

namespace ds {

DS_DEFINE_COMPONENT(EngineSound, Component)

void EngineSound::describe(TypeBuilder<EngineSound>& t) {
    t.field("car", &EngineSound::car)
        .field("source", &EngineSound::source)
        .field("idlePitch", &EngineSound::idlePitch)
        .field("redlinePitch", &EngineSound::redlinePitch)
        .field("idleVolume", &EngineSound::idleVolume)
        .field("throttleVolume", &EngineSound::throttleVolume);
}

float EngineSound::pitchFor(float rpm, float idleRpm, float redlineRpm, float idlePitch, float redlinePitch) {
    // An empty or reversed rpm range has no share to compute and could divide by zero.
    if (redlineRpm <= idleRpm) return idlePitch;
    const float share = std::clamp((rpm - idleRpm) / (redlineRpm - idleRpm), 0.0f, 1.0f);
    // With the default pitches and a range of 900 to 6800 rpm, 3850 rpm is halfway and gives 1.3.
    return idlePitch + (redlinePitch - idlePitch) * share;
}

namespace {
void keepPlaying(AudioSource* audio) {
    // Leaves a loop that is already running alone, so both onEnable and onStart can call this.
    if (audio != nullptr && audio->isActiveAndEnabled() && !audio->isPlaying()) audio->play();
}
}  // namespace

void EngineSound::onEnable() { keepPlaying(source.get()); }

void EngineSound::onDisable() {
    if (AudioSource* audio = source.get()) audio->stop();
}

void EngineSound::onStart() {
    if (!car) car = object().getComponentInParent<CarController>();
    if (!source) source = getComponent<AudioSource>();
    // A source found just above was still empty for any earlier onEnable, so it is started here.
    keepPlaying(source.get());
}

void EngineSound::onFrame() {
    const CarController* controller = car.get();
    AudioSource* audio = source.get();
    if (controller == nullptr || audio == nullptr) return;
    audio->pitch = pitchFor(controller->engineRpm(), controller->idleRpm, controller->redlineRpm, idlePitch,
                            redlinePitch);
    const float throttle = std::clamp(controller->input().throttle, 0.0f, 1.0f);
    audio->volume = idleVolume + (throttleVolume - idleVolume) * throttle;
}

}  // namespace ds
