/*
 * Registers the failure row as a component and binds its three references to field names; the row
 * has no frame step, so other code must fill it.
 */
#include "race/LevelFail_Objective.h"

#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace game {

DS_DEFINE_COMPONENT(LevelFail_Objective, ds::Component)

void LevelFail_Objective::describe(ds::TypeBuilder<LevelFail_Objective>& t) {
    t.field("levelFailObjectText", &LevelFail_Objective::levelFailObjectText)
        .field("levelFailObjectivePlayerValue", &LevelFail_Objective::levelFailObjectivePlayerValue)
        .field("checkMarkImage", &LevelFail_Objective::checkMarkImage);
}

}  // namespace game
