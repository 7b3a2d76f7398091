/*
 * Turns the stored unlock keys into lock signs and button states, and records the level the player
 * picks. Both Update methods put an entry into the locked state first and open it only when its
 * key holds kOwned. They run when called as operations, not on start or per frame, so a key that
 * changes later shows after the next call. Level keys depend on the map number held by a
 * Level_Loader, while map keys need only the position in the list.
 */
#include "frontend/Level_Selection.h"

#include "frontend/Level_Loader.h"
#include "save/SavedKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Button.h"

namespace game {

namespace {

// The lists are filled separately and may differ in length, so an index past the end or an empty
// reference is skipped.
void setShown(const std::vector<ds::Ref<ds::SceneObject>>& list, std::size_t i, bool shown) {
    if (i < list.size()) {
        if (ds::SceneObject* o = list[i].get()) o->setActive(shown);
    }
}

/// The button a lock object sits on: its own, or its nearest parent's.
void setButtonInteractable(const std::vector<ds::Ref<ds::SceneObject>>& locks, std::size_t i, bool interactable) {
    if (i >= locks.size()) return;
    if (const ds::SceneObject* lock = locks[i].get()) {
        if (ds::Button* button = lock->getComponentInParent<ds::Button>()) button->interactable = interactable;
    }
}

// Without a loader the map counts as 0, the same number Level_Loader gives for an absent selection
// key.
std::int32_t currentMap(const ds::Ref<Level_Loader>& loader) {
    const Level_Loader* l = loader.get();
    return l != nullptr ? l->map_ID : 0;
}

}  // namespace

DS_DEFINE_COMPONENT(Level_Selection, ds::Component)

void Level_Selection::describe(ds::TypeBuilder<Level_Selection>& t) {
    t.field("level_Loader", &Level_Selection::level_Loader)
        .field("lockImages", &Level_Selection::lockImages)
        .field("unlockedImages", &Level_Selection::unlockedImages)
        .field("mapLockImages", &Level_Selection::mapLockImages)
        .field("mapUnlockedImages", &Level_Selection::mapUnlockedImages)
        .operation("SelectLevel", &Level_Selection::SelectLevel)
        .operation("UpdateLevelLocks", &Level_Selection::UpdateLevelLocks)
        .operation("UpdateMap_Locks", &Level_Selection::UpdateMap_Locks);
}

void Level_Selection::onStart() { level_Loader = engine().findObjectOfType<Level_Loader>(); }

void Level_Selection::UpdateLevelLocks() {
    // The fresh reference is kept in the member, so SelectLevel later checks against the same
    // loader.
    level_Loader = engine().findObjectOfType<Level_Loader>();
    const std::int32_t map = currentMap(level_Loader);
    const ds::PrefStore& store = ds::prefs(engine());
    for (std::size_t i = 0; i < lockImages.size(); ++i) {
        // Locking first also takes back an unlock shown for a map chosen before. With map 1 and i
        // = 2 the key asked for is level(1, 2).
        setShown(lockImages, i, true);
        // The button is reached through the lock object, not the unlocked image, so a button
        // without an entry in lockImages is never touched.
        setButtonInteractable(lockImages, i, false);
        setShown(unlockedImages, i, false);
        if (store.getInt(SavedKeys::level(map, static_cast<std::int32_t>(i)), 0) == SavedKeys::kOwned) {
            setShown(lockImages, i, false);
            setShown(unlockedImages, i, true);
            setButtonInteractable(lockImages, i, true);
        }
    }
}

void Level_Selection::UpdateMap_Locks() {
    const ds::PrefStore& store = ds::prefs(engine());
    for (std::size_t i = 0; i < mapLockImages.size(); ++i) {
        // Same order as for levels, but the key depends on the list position alone: entry 2
        // follows map(2), whichever map is selected.
        setShown(mapLockImages, i, true);
        setButtonInteractable(mapLockImages, i, false);
        setShown(mapUnlockedImages, i, false);
        if (store.getInt(SavedKeys::map(static_cast<std::int32_t>(i)), 0) == SavedKeys::kOwned) {
            ds::Log::info("UNlocked");
            setShown(mapLockImages, i, false);
            setShown(mapUnlockedImages, i, true);
            setButtonInteractable(mapLockImages, i, true);
        }
    }
}

void Level_Selection::SelectLevel(std::int32_t level) {
    ds::PrefStore& store = ds::prefs(engine());
    // A level that is not owned returns before anything is written, so the earlier pick stays in
    // the store.
    if (store.getInt(SavedKeys::level(currentMap(level_Loader), level), 0) != SavedKeys::kOwned) return;
    // The key is written under the map of a fresh lookup, as the check used the stored loader.
    store.setInt(SavedKeys::levelId(currentMap(engine().findObjectOfType<Level_Loader>())), level);
}

}  // namespace game
