#pragma once

#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace ds {
class AudioSource;
class Image;
class Slider;
}  // namespace ds

namespace game {

/// The menu music: one clip picked at random per visit; its volume follows the music slider
/// (stored in "MUSIC").
class AudioManager : public ds::Component {
    DS_COMPONENT(AudioManager)
public:
    ds::Ref<ds::AudioSource> amAudioSource;  ///< taken at start from the own object
    std::vector<ds::AudioClipRef> randomMenuMusics;
    ds::Ref<ds::Image> yellowImageMusic;
    ds::Ref<ds::Slider> musicSlider;  ///< 0..1
    float musicValue = 1.0f;          ///< volume 0..1; the default of an absent "MUSIC"

    /// Stores the slider's value (bound to the slider's change).
    void SetMusicValue();

    static void describe(ds::TypeBuilder<AudioManager>& t);

protected:
    void onStart() override;
    void onFrame() override;
};

}  // namespace game
