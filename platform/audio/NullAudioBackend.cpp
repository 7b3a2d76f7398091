#include "platform/audio/NullAudioBackend.h"

namespace ds {

void NullAudioBackend::submit(const AudioMix&) { ++m_submitCount; }

}  // namespace ds
