#include "scenes/SceneBuilders.h"

#include "platform/core/Scene.h"
#include "scenes/UiKit.h"

namespace scenes {

void buildRaceScene(ds::Scene& scene, int mapIndex) {
    static constexpr const char* kTitles[] = {"Forest", "Desert", "Snow"};
    const char* title = kTitles[mapIndex >= 0 && mapIndex < 3 ? mapIndex : 0];
    ds::SceneObject& canvas = UiKit::canvas(scene, "Canvas");
    UiKit::label(canvas, "MapName", title, {640.0f, 680.0f}, {600.0f, 50.0f}, 30);
    addWallet(scene, canvas);
}

}  // namespace scenes
