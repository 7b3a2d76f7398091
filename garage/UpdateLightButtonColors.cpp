/*
 * Registers the light-colour component and exposes its per-car list by name without further logic.
 */
#include "garage/UpdateLightButtonColors.h"

namespace game {

DS_DEFINE_COMPONENT(UpdateLightButtonColors, ds::Component)

void UpdateLightButtonColors::describe(ds::TypeBuilder<UpdateLightButtonColors>& t) {
    t.field("lightofCarColor", &UpdateLightButtonColors::lightofCarColor);
}

}  // namespace game
