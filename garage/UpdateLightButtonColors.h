#pragma once

#include <vector>

#include "garage/CarColors.h"
#include "platform/core/Component.h"

namespace game {

/// The swatch colours of the light buttons, per car index; read by the light panel.
class UpdateLightButtonColors : public ds::Component {
    DS_COMPONENT(UpdateLightButtonColors)
public:
    std::vector<CarLightColors> lightofCarColor;

    static void describe(ds::TypeBuilder<UpdateLightButtonColors>& t);
};

}  // namespace game
