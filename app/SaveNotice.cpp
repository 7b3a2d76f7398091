/*
 * Watches the preference store and draws a dark red strip over the scene when saving does not
 * work. A scene load draws it at once, and the check at each frame start adds it if the trouble
 * begins later. m_shownIn remembers which scene already has the strip, so it is built once there.
 */
#include "app/SaveNotice.h"

#include "platform/core/Scene.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "scenes/UiKit.h"

namespace app {

namespace {

bool notSaving(const ds::PrefStore& store) { return !store.notSavedReason().empty() || store.writeFailing(); }

}  // namespace

void SaveNotice::frameBegin(ds::Engine& engine) {
    // Writes can start failing mid-session (a disk filling up): the strip appears then.
    if (m_shownIn != &engine.activeScene() && notSaving(m_store)) show(engine.activeScene());
}

void SaveNotice::sceneLoaded(ds::Engine&, ds::Scene& scene) {
    // Cleared first, because a newly loaded scene has no strip yet.
    m_shownIn = nullptr;
    if (notSaving(m_store)) show(scene);
}

void SaveNotice::show(ds::Scene& scene) {
    m_shownIn = &scene;
    // Above every other canvas of the game.
    ds::SceneObject& canvas = scenes::UiKit::canvas(scene, kObjectName, 1000);
    ds::SceneObject& strip =
        scenes::UiKit::panel(canvas, "SaveNoticeStrip", {640.0f, 698.0f}, {1280.0f, 44.0f}, {0.55f, 0.08f, 0.06f, 0.92f});
    if (auto* plate = strip.getComponent<ds::Image>()) plate->raycastTarget = false;
    ds::Text& label = scenes::UiKit::label(strip, "SaveNoticeText", kText, {640.0f, 22.0f}, {1240.0f, 40.0f}, 22);
    label.raycastTarget = false;
}

}  // namespace app
