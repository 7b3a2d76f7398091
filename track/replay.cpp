/*
 * Restarts the running scene by loading the active scene's own build index, so it works unchanged
 * in whichever level it sits.
 */
#include "track/replay.h"

#include "platform/core/Engine.h"

namespace game {

DS_DEFINE_COMPONENT(replay, ds::Component)

void replay::describe(ds::TypeBuilder<replay>& t) { t.operation("restartCurrentScene", &replay::restartCurrentScene); }

void replay::restartCurrentScene() { engine().loadScene(engine().activeScene().buildIndex()); }

}  // namespace game
