#pragma once

#include <cstdint>

#include "platform/audio/AudioBackend.h"

namespace ds {

/// The silent backend, used when there is no sound device (headless runs and tests).
class NullAudioBackend final : public AudioBackend {
public:
    void submit(const AudioMix& mix) override;
};

}  // namespace ds
