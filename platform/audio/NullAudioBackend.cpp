/*
 * Drops each mix unread, so the audio model runs without output.
 */
#include "platform/audio/NullAudioBackend.h"

namespace ds {

void NullAudioBackend::submit(const AudioMix&) {}

}  // namespace ds
