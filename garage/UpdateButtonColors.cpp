/*
 * Registers the paint-colour component and maps its one list to a data name.
 */
#include "garage/UpdateButtonColors.h"

namespace game {

DS_DEFINE_COMPONENT(UpdateButtonColors, ds::Component)

void UpdateButtonColors::describe(ds::TypeBuilder<UpdateButtonColors>& t) {
    t.field("ColorsOfCars", &UpdateButtonColors::ColorsOfCars);
}

}  // namespace game
