/*
 * Flushes the store when a pause begins; a resume does nothing.
 */
#include "platform/prefs/PrefsPauseFlush.h"

#include "platform/prefs/PrefStore.h"

namespace ds {

void PrefsPauseFlush::applicationPaused(Engine&, bool paused) {
    if (paused) m_store->flush();
}

}  // namespace ds
