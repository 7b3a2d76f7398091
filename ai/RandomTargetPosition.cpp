/*
 * Moves the object to a random point on the ground diagonal, either through the registered
 * operation or when a collider enters its trigger.
 */
#include "ai/RandomTargetPosition.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace Torvane {

DS_DEFINE_COMPONENT(RandomTargetPosition, ds::Component)

void RandomTargetPosition::describe(ds::TypeBuilder<RandomTargetPosition>& t) {
    t.operation("setRandomPos", &RandomTargetPosition::setRandomPos);
}

void RandomTargetPosition::setRandomPos() {
    // One draw serves both axes, so k = -50 gives (-50, 0, -50); the object's former height is
    // lost.
    const auto k = static_cast<float>(engine().random().range(-200, 200));
    transform().setPosition({k, 0.0f, k});
}

void RandomTargetPosition::onTriggerEnter(ds::Collider& /*other*/) {
    ds::Log::info("yes");
    setRandomPos();
}

}  // namespace Torvane
