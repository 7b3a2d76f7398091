/*
 * Copies the selected-map preference into map_ID on every frame callback; an absent key reads as
 * map 0.
 */
#include "frontend/Level_Loader.h"

#include "save/SavedKeys.h"
#include "platform/prefs/PrefStore.h"

namespace game {

DS_DEFINE_COMPONENT(Level_Loader, ds::Component)

void Level_Loader::describe(ds::TypeBuilder<Level_Loader>& t) { t.field("map_ID", &Level_Loader::map_ID); }

void Level_Loader::onFrame() { map_ID = ds::prefs(engine()).getInt(SavedKeys::kSelectedMap, 0); }

}  // namespace game
