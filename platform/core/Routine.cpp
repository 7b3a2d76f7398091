/*
 * Stamps a wait with the current frame and its due game time; a negative or NaN delay counts as
 * zero.
 */
#include "platform/core/Routine.h"

#include "platform/core/Time.h"

namespace ds::detail {

RoutineWait makeWait(const Time& time, WaitKind kind, double seconds) {
    RoutineWait wait;
    wait.kind = kind;
    wait.suspendedInFrame = time.frameCount();
    wait.resumeAtTime = time.time() + (seconds > 0.0 ? seconds : 0.0);
    return wait;
}

}  // namespace ds::detail
