/*
 * Starts one random clip, then lets the slider decide the volume. Start loads the stored value
 * into the slider; from there each frame copies the slider's value to the source, `musicValue` and
 * the image's fill. The store is written in SetMusicValue, not every frame.
 */
#include "frontend/AudioManager.h"

#include "save/SavedKeys.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"

namespace game {

DS_DEFINE_COMPONENT(AudioManager, ds::Component)

void AudioManager::describe(ds::TypeBuilder<AudioManager>& t) {
    t.field("amAudioSource", &AudioManager::amAudioSource)
        .field("randomMenuMusics", &AudioManager::randomMenuMusics)
        .field("yellowImageMusic", &AudioManager::yellowImageMusic)
        .field("musicSlider", &AudioManager::musicSlider)
        .field("musicValue", &AudioManager::musicValue)
        .operation("SetMusicValue", &AudioManager::SetMusicValue);
}

void AudioManager::onStart() {
    amAudioSource = getComponent<ds::AudioSource>();
    ds::AudioSource* source = amAudioSource.get();
    // An empty list is skipped, since no index into it would be valid.
    if (source != nullptr && !randomMenuMusics.empty()) {
        const int pick = engine().random().range(0, static_cast<int>(randomMenuMusics.size()));
        source->clip = randomMenuMusics[static_cast<std::size_t>(pick)];
        source->play();
    }
    if (ds::Slider* slider = musicSlider.get()) slider->setValue(ds::prefs(engine()).getFloat(SavedKeys::kMusic, musicValue));
}

void AudioManager::onFrame() {
    const ds::Slider* slider = musicSlider.get();
    // Without a slider, the source's volume and `musicValue` stay as they are.
    if (slider == nullptr) return;
    const float value = slider->value();
    if (ds::AudioSource* source = amAudioSource.get()) source->volume = value;
    musicValue = value;
    if (ds::Image* image = yellowImageMusic.get()) image->setFillAmount(value);
}

void AudioManager::SetMusicValue() {
    // Reads the slider directly, because onFrame may not have copied the new value yet.
    if (const ds::Slider* slider = musicSlider.get()) musicValue = slider->value();
    ds::prefs(engine()).setFloat(SavedKeys::kMusic, musicValue);
}

}  // namespace game
