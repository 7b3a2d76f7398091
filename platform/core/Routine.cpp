#include "platform/core/Routine.h"

#include "platform/core/Engine.h"

namespace ds::detail {

RoutineWait makeWait(WaitKind kind, double seconds) {
    const Time& time = Engine::current().time();
    RoutineWait wait;
    wait.kind = kind;
    wait.suspendedInFrame = time.frameCount();
    wait.resumeAtTime = time.time() + (seconds > 0.0 ? seconds : 0.0);
    return wait;
}

}  // namespace ds::detail
