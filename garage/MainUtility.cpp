/*
 * Writes the starting values of the saved game when the scene starts, and lets scene objects be
 * shown, hidden or toggled by name. The defaults come in two parts, one behind a first-run flag
 * and one repeated at every start. The named operations look the object up and then pass it to the
 * matching function that takes an object.
 */
#include "garage/MainUtility.h"

#include <string>

#include "save/SavedKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"

namespace game {

namespace {
ds::SceneObject* objectNamed(const ds::Engine& engine, const std::string& name) {
    for (ds::SceneObject* o : engine.allObjects()) {
        // Names need not be unique: the first match wins, and an object already being destroyed is
        // passed over.
        if (o->name() == name && !o->isDestroying()) return o;
    }
    ds::Log::warning("MainUtility: no object named '{}'", name);
    return nullptr;
}
}  // namespace

DS_DEFINE_COMPONENT(MainUtility, ds::Component)

void MainUtility::describe(ds::TypeBuilder<MainUtility>& t) {
    t.operation("SetTrue", &MainUtility::setTrueByName)
        .operation("SetFalse", &MainUtility::setFalseByName)
        .operation("ToggleObject", &MainUtility::toggleByName);
}

void MainUtility::writeDefaults(ds::PrefStore& store) {
    // The flag protects saved progress: written without this test, the level number and XP would
    // go back to 1 at every start.
    if (store.getInt(SavedKeys::kFirstRun, 0) != SavedKeys::kOwned) {
        store.setInt(SavedKeys::kFirstRun, 3);
        store.setInt(SavedKeys::kLevelNum, 1);
        store.setInt(SavedKeys::kAmbientSound, 3);
        store.setInt(SavedKeys::kSea, 3);
        store.setInt(SavedKeys::car(0), 3);
        store.setInt(SavedKeys::kLevelXp, 1);
    }
    // Outside the first-run test, so a missing item 0 flag is filled in for existing saves too.
    // Writing 3 over 3 changes nothing.
    for (int n = 0; n < kDefaultCount; ++n) {
        // n is a car index for the item flags and a map index for the level flag.
        store.setInt(SavedKeys::carItem(n, "COLOR", 0), 3);
        store.setInt(SavedKeys::carItem(n, "Ring", 0), 3);
        store.setInt(SavedKeys::level(n, 0), 3);
        store.setInt(SavedKeys::carItem(n, "Spoiler", 0), 3);
        store.setInt(SavedKeys::carItem(n, "Light", 0), 3);
        store.setInt(SavedKeys::carItem(n, "Mirror", 0), 3);
    }
    store.setInt(SavedKeys::map(0), 3);
    // Comes last, so that it covers all the writes above.
    store.flush();
}

void MainUtility::onStart() { writeDefaults(ds::prefs(engine())); }

void MainUtility::SetTrue(ds::SceneObject& target) { target.setActive(true); }
void MainUtility::SetFalse(ds::SceneObject& target) { target.setActive(false); }
// Reads the object's own flag, not its parents', so under a hidden parent the flag still flips.
void MainUtility::ToggleObject(ds::SceneObject& target) { target.setActive(!target.activeSelf()); }

// An unknown name logs a warning and changes nothing; the same holds for the two operations below.
void MainUtility::setTrueByName(std::string target) {
    if (ds::SceneObject* o = objectNamed(engine(), target)) SetTrue(*o);
}
void MainUtility::setFalseByName(std::string target) {
    if (ds::SceneObject* o = objectNamed(engine(), target)) SetFalse(*o);
}
void MainUtility::toggleByName(std::string target) {
    if (ds::SceneObject* o = objectNamed(engine(), target)) ToggleObject(*o);
}

}  // namespace game
