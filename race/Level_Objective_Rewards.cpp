/*
 * Registers the objective result row and ties its four text references to field names, which must
 * stay in step with any data that refers to them.
 */
#include "race/Level_Objective_Rewards.h"

#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace game {

DS_DEFINE_COMPONENT(Level_Objective_Rewards, ds::Component)

void Level_Objective_Rewards::describe(ds::TypeBuilder<Level_Objective_Rewards>& t) {
    t.field("levelObjectText", &Level_Objective_Rewards::levelObjectText)
        .field("levelObjectivePlayerValue", &Level_Objective_Rewards::levelObjectivePlayerValue)
        .field("creditRewardText", &Level_Objective_Rewards::creditRewardText)
        .field("coinRewardText", &Level_Objective_Rewards::coinRewardText);
}

}  // namespace game
