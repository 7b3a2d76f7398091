/*
 * Lays out a single page with a message and a Back button, whose press goes to a ReturnToMenu
 * component.
 */
#include "scenes/SceneBuilders.h"

#include "frontend/ReturnToMenu.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "scenes/UiKit.h"
#include "scenes/SceneStyle.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace scenes {

void buildComingSoonScene(ds::Scene& scene) {
    ds::SceneObject& canvas = UiKit::canvas(scene, "Canvas");
    // The map still to come has its own page colour, as each map does.
    UiKit::panel(canvas, "Backdrop", {640.0f, 360.0f}, {1280.0f, 720.0f}, MapColours::shade(MapColours::kComingSoon))
        .getComponent<ds::Image>()->raycastTarget = false;
    // The first position and size suit the 1280 by 720 layout; the second pair is for an upright
    // screen.
    UiKit::portrait(UiKit::label(canvas, "Message", "A new map is on its way", {640.0f, 420.0f}, {900.0f, 80.0f}, 44).object(),
                    {360.0f, 700.0f}, {900.0f, 80.0f}, 0.72f);
    // The component needs an object to live on, and must exist before the button can bind to it.
    ds::SceneObject& controller = scene.createObject("SceneController");
    auto& back = controller.addComponent<game::ReturnToMenu>();
    UiKit::backKey(UiKit::button(canvas, "Button_Back", "Back", {640.0f, 240.0f}))
        .onClick.bind(back, &game::ReturnToMenu::Button_Back);
}

}  // namespace scenes
