/*
 * Registers the race result row and binds its five text references under the names of their
 * members; it neither computes nor formats what the row shows.
 */
#include "race/Level_Objective_AI.h"

#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace game {

DS_DEFINE_COMPONENT(Level_Objective_AI, ds::Component)

void Level_Objective_AI::describe(ds::TypeBuilder<Level_Objective_AI>& t) {
    t.field("position", &Level_Objective_AI::position)
        .field("playerName", &Level_Objective_AI::playerName)
        .field("timerText", &Level_Objective_AI::timerText)
        .field("creditRewardText", &Level_Objective_AI::creditRewardText)
        .field("coinRewardText", &Level_Objective_AI::coinRewardText);
}

}  // namespace game
