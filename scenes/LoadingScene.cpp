/*
 * Builds the loading screen on one canvas, with a backdrop, a title, a text line and a bar, and
 * hands the bar's slider to the LoadingScript created last.
 */
#include "scenes/SceneBuilders.h"

#include "frontend/LoadingScript.h"
#include "platform/core/Scene.h"
#include "platform/ui/Slider.h"
#include "scenes/SceneStyle.h"
#include "scenes/UiKit.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace scenes {

void buildLoadingScene(ds::Scene& scene) {
    ds::SceneObject& canvas = UiKit::canvas(scene, "Canvas");
    UiKit::panel(canvas, "Backdrop", {640.0f, 360.0f}, {1280.0f, 720.0f}, {0.10f, 0.08f, 0.16f, 1.0f})
        .getComponent<ds::Image>()->raycastTarget = false;
    // The label is centred on x 640, half the backdrop's width of 1280; portrait gets its own
    // position, centred on x 360, and size.
    UiKit::portrait(UiKit::label(canvas, "Title", "DUNESTRIKE", {640.0f, 420.0f}, {800.0f, 120.0f}, 72).object(),
                    {360.0f, 700.0f}, {680.0f, 120.0f});
    UiKit::portrait(UiKit::label(canvas, "LoadingText", "Loading...", {640.0f, 250.0f}, {400.0f, 50.0f}, 28).object(),
                    {360.0f, 540.0f}, {400.0f, 50.0f});
    ds::SceneObject& sliderObject = UiKit::panel(canvas, "loadingSlider", {640.0f, 200.0f}, {600.0f, 24.0f}, kPanelColor);
    UiKit::portrait(sliderObject, {360.0f, 490.0f}, {600.0f, 24.0f});
    auto& slider = sliderObject.addComponent<ds::Slider>();
    // Not interactable, so the player cannot drag the bar.
    slider.interactable = false;
    auto& loading = scene.createObject("LoadingScript").addComponent<game::LoadingScript>();
    loading.loadingSlider = slider;
}

}  // namespace scenes
