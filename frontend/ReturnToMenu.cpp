#include "frontend/ReturnToMenu.h"

#include "platform/core/Engine.h"

namespace game {

DS_DEFINE_COMPONENT(ReturnToMenu, ds::Component)

void ReturnToMenu::describe(ds::TypeBuilder<ReturnToMenu>& t) {
    t.operation("Button_Back", &ReturnToMenu::Button_Back);
}

void ReturnToMenu::Button_Back() {
    // A paused scene must not leave the menu paused.
    engine().time().setTimeScale(1.0f);
    engine().loadScene(kMenuBuildIndex);
}

}  // namespace game
