#include "scenes/SceneBuilders.h"

#include "platform/core/Scene.h"
#include "scenes/UiKit.h"

namespace scenes {

void buildMenuScene(ds::Scene& scene) {
    ds::SceneObject& canvas = UiKit::canvas(scene, "Canvas");
    UiKit::label(canvas, "Title", "DUNESTRIKE", {640.0f, 560.0f}, {800.0f, 120.0f}, 72);
    addWallet(scene, canvas);
}

}  // namespace scenes
