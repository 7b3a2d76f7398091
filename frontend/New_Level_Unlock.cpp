/*
 * Keeps one completion tracker alive across scene loads, draws the level icons from the completion
 * keys and records finished levels. onCreate settles which copy stays, onStart draws the icons
 * from the store, and EndOfLevel then updates the store and a single icon without drawing the rest
 * again.
 */
#include "frontend/New_Level_Unlock.h"

#include "save/SavedKeys.h"
#include "platform/core/Engine.h"
#include "platform/prefs/PrefStore.h"

namespace game {

namespace {
void setShown(const std::vector<ds::Ref<ds::SceneObject>>& list, std::int32_t index, bool shown) {
    // The test for below zero comes before the cast, which would turn a negative index into a huge
    // one.
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return;
    if (ds::SceneObject* o = list[static_cast<std::size_t>(index)].get()) o->setActive(shown);
}
}  // namespace

ds::EngineInstance<New_Level_Unlock> New_Level_Unlock::instance;

DS_DEFINE_COMPONENT(New_Level_Unlock, ds::Component)

void New_Level_Unlock::describe(ds::TypeBuilder<New_Level_Unlock>& t) {
    t.field("lockedLevelIcons", &New_Level_Unlock::lockedLevelIcons)
        .field("unlockedLevelIcons", &New_Level_Unlock::unlockedLevelIcons)
        .operation("EndOfLevel", &New_Level_Unlock::EndOfLevel);
}

void New_Level_Unlock::onCreate() {
    const New_Level_Unlock* current = instance.get(engine());
    // A holder that is already being destroyed counts as none, so a copy created meanwhile takes
    // its place instead of removing itself.
    if (current == nullptr || current->isDestroying()) {
        instance.set(*this);
        engine().keepAcrossLoads(object());
    } else {
        engine().destroy(object());
    }
}

void New_Level_Unlock::onStart() {
    const ds::PrefStore& store = ds::prefs(engine());
    for (std::int32_t map = 0; map <= 3; ++map) {
        bool mapHasCompleted = false;
        for (std::int32_t level = 0; level <= 5; ++level) {
            // Positions are map + level, so later maps revisit what earlier ones set.
            if (store.getInt(SavedKeys::completed(map, level), 0) == 1) {
                setShown(unlockedLevelIcons, map + level, true);
                mapHasCompleted = true;
            } else {
                // At levels 1 to 5 an incomplete level hides the lock at its position, and at
                // level 0 it shows it. With nothing completed, positions 0 to 3 end up shown: map
                // 0's level 1 hides position 1, then map 1's level 0 shows it again.
                setShown(lockedLevelIcons, map + level, level == 0 && !mapHasCompleted);
            }
        }
    }
}

void New_Level_Unlock::EndOfLevel(std::int32_t map, std::int32_t level) {
    ds::PrefStore& store = ds::prefs(engine());
    store.setInt(SavedKeys::completed(map, level), 1);
    store.flush();
    // Levels 0 to 4 have a next level: finishing level 2 of map 1 shows position 4. Level 5 is
    // only recorded.
    if (level <= 4) setShown(unlockedLevelIcons, level + map + 1, true);
}

}  // namespace game
