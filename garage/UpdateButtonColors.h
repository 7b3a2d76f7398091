#pragma once

#include <vector>

#include "garage/CarColors.h"
#include "platform/core/Component.h"

namespace game {

/// The swatch colours of the paint buttons, per car index; read by the paint panel.
class UpdateButtonColors : public ds::Component {
    DS_COMPONENT(UpdateButtonColors)
public:
    std::vector<CarColors> ColorsOfCars;

    static void describe(ds::TypeBuilder<UpdateButtonColors>& t);
};

}  // namespace game
