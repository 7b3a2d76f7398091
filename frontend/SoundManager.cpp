/*
 * Treats the slider as the live source of the interface volume. onStart loads the stored level
 * into it, onFrame passes its position to the audio source, soundValue and the fill image, and
 * SetSoundValue writes it to the store. The volume therefore follows the slider each frame,
 * whether or not the new level has been stored yet.
 */
#include "frontend/SoundManager.h"

#include "save/SavedKeys.h"
#include "platform/audio/AudioSource.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"

namespace game {

DS_DEFINE_COMPONENT(SoundManager, ds::Component)

void SoundManager::describe(ds::TypeBuilder<SoundManager>& t) {
    t.field("soundAudioSource", &SoundManager::soundAudioSource)
        .field("yellowImageSound", &SoundManager::yellowImageSound)
        .field("soundSlider", &SoundManager::soundSlider)
        .field("soundValue", &SoundManager::soundValue)
        .field("normalUIClip", &SoundManager::normalUIClip)
        .field("selectedUIClip", &SoundManager::selectedUIClip)
        .field("customizeUIClip", &SoundManager::customizeUIClip)
        .field("buyUIClip", &SoundManager::buyUIClip)
        .field("carChangeArrowClip", &SoundManager::carChangeArrowClip)
        .operation("SetSoundValue", &SoundManager::SetSoundValue)
        .operation("PlayUIAudio", &SoundManager::PlayUIAudio);
}

void SoundManager::onStart() {
    soundAudioSource = getComponent<ds::AudioSource>();
    // soundValue serves as the default here, before onFrame begins to overwrite it with the
    // slider's position.
    if (ds::Slider* slider = soundSlider.get()) slider->setValue(ds::prefs(engine()).getFloat(SavedKeys::kSound, soundValue));
}

void SoundManager::onFrame() {
    const ds::Slider* slider = soundSlider.get();
    // Without a slider the audio source keeps its own volume and soundValue stays as it was.
    if (slider == nullptr) return;
    const float value = slider->value();
    if (ds::AudioSource* source = soundAudioSource.get()) source->volume = value;
    soundValue = value;
    if (ds::Image* image = yellowImageSound.get()) image->setFillAmount(value);
}

void SoundManager::SetSoundValue() {
    // Read from the slider again, since soundValue may still hold the position of the last frame.
    // Without a slider that last value is stored.
    if (const ds::Slider* slider = soundSlider.get()) soundValue = slider->value();
    ds::prefs(engine()).setFloat(SavedKeys::kSound, soundValue);
}

void SoundManager::PlayUIAudio(std::int32_t clip) {
    // The order is the numbering callers use: 3 plays buyUIClip. The bound of 5 below has to match
    // the length of this table.
    const ds::AudioClipRef* clips[] = {&normalUIClip, &selectedUIClip, &customizeUIClip, &buyUIClip, &carChangeArrowClip};
    if (clip < 0 || clip >= 5) return;
    // A disabled source or one on an inactive object is skipped, so the call then does nothing.
    if (ds::AudioSource* source = soundAudioSource.get(); source != nullptr && source->isActiveAndEnabled()) {
        source->playOneShot(*clips[clip]);
    }
}

}  // namespace game
