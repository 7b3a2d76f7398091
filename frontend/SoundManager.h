#pragma once

#include <cstdint>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace ds {
class AudioSource;
class Image;
class Slider;
}  // namespace ds

namespace game {

/// The menu's interface sounds: their volume follows the sound slider (stored in "SOUND") and
/// PlayUIAudio plays one of five clips.
class SoundManager : public ds::Component {
    DS_COMPONENT(SoundManager)
public:
    ds::Ref<ds::AudioSource> soundAudioSource;  ///< taken at start from the own object
    ds::Ref<ds::Image> yellowImageSound;        ///< fill shows the level
    ds::Ref<ds::Slider> soundSlider;            ///< 0..1
    float soundValue = 1.0f;                    ///< volume 0..1; the default of an absent "SOUND"
    ds::AudioClipRef normalUIClip;
    ds::AudioClipRef selectedUIClip;
    ds::AudioClipRef customizeUIClip;
    ds::AudioClipRef buyUIClip;
    ds::AudioClipRef carChangeArrowClip;

    /// Stores the slider's value (bound to the slider's change).
    void SetSoundValue();
    /// 0 normal, 1 selected, 2 customise, 3 buy, 4 car change; other numbers play nothing.
    void PlayUIAudio(std::int32_t clip);

    static void describe(ds::TypeBuilder<SoundManager>& t);

protected:
    void onStart() override;
    void onFrame() override;
};

}  // namespace game
