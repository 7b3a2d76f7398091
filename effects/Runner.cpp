/*
 * Raises the speed, then shifts the object by the result, once a frame.
 */
#include "effects/Runner.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace game {

DS_DEFINE_COMPONENT(Runner, ds::Component)

void Runner::describe(ds::TypeBuilder<Runner>& t) {
    t.field("speed", &Runner::speed).field("acceleration", &Runner::acceleration);
}

void Runner::onFrame() {
    // The last step can pass 1: 0.99 + 1.0 * 0.02 s gives 1.01, which then stays.
    if (speed < 1.0f) speed += acceleration * engine().time().deltaTime();
    ds::Transform& own = transform();
    own.setPosition(own.position() + ds::kForward * speed);
}

}  // namespace game
