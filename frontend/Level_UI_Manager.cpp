/*
 * Raises the count of open tracks and locks or opens the track buttons, both by polling the store
 * each frame. The count is read from the store once at start; from then on the member leads and is
 * written back when it grows. The buttons are refreshed after the count in the same frame, so a
 * newly opened track can be pressed at once.
 */
#include "frontend/Level_UI_Manager.h"

#include "save/SavedKeys.h"
#include "frontend/Track_ID.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace game {

DS_DEFINE_COMPONENT(Level_UI_Manager, ds::Component)

void Level_UI_Manager::describe(ds::TypeBuilder<Level_UI_Manager>& t) {
    t.field("currentMap", &Level_UI_Manager::currentMap)
        .field("currentLevel", &Level_UI_Manager::currentLevel)
        .field("unlockedLevels", &Level_UI_Manager::unlockedLevels)
        .field("unlockedLevelIcon", &Level_UI_Manager::unlockedLevelIcon)
        .field("lockedLevelIcon", &Level_UI_Manager::lockedLevelIcon)
        .field("panel", &Level_UI_Manager::panel);
}

void Level_UI_Manager::onStart() { unlockedLevels = ds::prefs(engine()).getInt(SavedKeys::kUnlockedLevels, 1); }

void Level_UI_Manager::onFrame() {
    ds::PrefStore& store = ds::prefs(engine());
    currentMap = store.getInt(SavedKeys::kSelectedMap, 0);
    currentLevel = store.getInt(SavedKeys::kSelectedTrack, 0);
    // "At most 5" keeps the count at 6 or below: the sixth track is the last one to open.
    if (currentLevel == unlockedLevels && unlockedLevels <= kMaxUnlockedLevels - 1) {
        // Choosing track 3 with 3 open gives 4. On the next frame 3 no longer equals 4, so one
        // choice opens one track.
        unlockedLevels = currentLevel + 1;
        store.setInt(SavedKeys::kUnlockedLevels, unlockedLevels);
    }
    const ds::SceneObject* buttons = panel.get();
    // Without a panel the count above is still kept up; only the button refresh is skipped.
    if (buttons == nullptr) return;
    for (std::size_t i = 0; i < buttons->childCount(); ++i) {
        const ds::SceneObject& child = buttons->child(i);
        const Track_ID* track = child.getComponent<Track_ID>();
        if (track == nullptr) continue;
        // With 3 open, level_ID 3 is open and 4 is locked; a negative map number locks every
        // track.
        const bool locked = unlockedLevels < track->level_ID || currentMap < 0;
        if (ds::Button* button = child.getComponent<ds::Button>()) button->interactable = !locked;
        if (ds::Image* image = track->lockImage.get()) image->sprite = locked ? lockedLevelIcon : unlockedLevelIcon;
    }
}

}  // namespace game
