#include "scenes/SceneBuilders.h"

#include "frontend/ReturnToMenu.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "scenes/UiKit.h"

namespace scenes {

void buildComingSoonScene(ds::Scene& scene) {
    ds::SceneObject& canvas = UiKit::canvas(scene, "Canvas");
    UiKit::label(canvas, "Message", "A new map is on its way", {640.0f, 420.0f}, {900.0f, 80.0f}, 44);
    ds::SceneObject& controller = scene.createObject("SceneController");
    auto& back = controller.addComponent<game::ReturnToMenu>();
    UiKit::backKey(UiKit::button(canvas, "Button_Back", "Back", {640.0f, 240.0f}))
        .onClick.bind(back, &game::ReturnToMenu::Button_Back);
}

}  // namespace scenes
