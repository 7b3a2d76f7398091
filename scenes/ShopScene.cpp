#include "scenes/SceneBuilders.h"

#include "frontend/ReturnToMenu.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "scenes/UiKit.h"

namespace scenes {

void buildShopScene(ds::Scene& scene) {
    ds::SceneObject& canvas = UiKit::canvas(scene, "Canvas");
    UiKit::label(canvas, "Title", "SHOP", {640.0f, 620.0f}, {600.0f, 90.0f}, 60);
    addWallet(scene, canvas);
    ds::SceneObject& controller = scene.createObject("SceneController");
    auto& back = controller.addComponent<game::ReturnToMenu>();
    UiKit::button(canvas, "Button_Back", "Back", {140.0f, 660.0f}, {200.0f, 64.0f})
        .onClick.bind(back, &game::ReturnToMenu::Button_Back);
}

}  // namespace scenes
