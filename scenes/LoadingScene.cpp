#include "scenes/SceneBuilders.h"

#include "frontend/LoadingScript.h"
#include "platform/core/Scene.h"
#include "platform/ui/Slider.h"
#include "scenes/SceneStyle.h"
#include "scenes/UiKit.h"

namespace scenes {

void buildLoadingScene(ds::Scene& scene) {
    ds::SceneObject& canvas = UiKit::canvas(scene, "Canvas");
    UiKit::label(canvas, "Title", "DUNESTRIKE", {640.0f, 420.0f}, {800.0f, 120.0f}, 72);
    UiKit::label(canvas, "LoadingText", "Loading...", {640.0f, 250.0f}, {400.0f, 50.0f}, 28);
    ds::SceneObject& sliderObject = UiKit::panel(canvas, "loadingSlider", {640.0f, 200.0f}, {600.0f, 24.0f}, kPanelColor);
    auto& slider = sliderObject.addComponent<ds::Slider>();
    slider.interactable = false;
    auto& loading = scene.createObject("LoadingScript").addComponent<game::LoadingScript>();
    loading.loadingSlider = slider;
}

}  // namespace scenes
