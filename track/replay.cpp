#include "track/replay.h"

#include "platform/core/Engine.h"

namespace game {

DS_DEFINE_COMPONENT(replay, ds::Component)

void replay::describe(ds::TypeBuilder<replay>& t) { t.operation("restartCurrentScene", &replay::restartCurrentScene); }

void replay::restartCurrentScene() { ds::engine().loadScene(ds::engine().activeScene().buildIndex()); }

}  // namespace game
