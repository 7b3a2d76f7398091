#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace game {

/// The steering choice of the settings page, stored in "SELECT_CONTROL": 0 left and right
/// buttons, 1 steering wheel.
class CarControlSelection : public ds::Component {
    DS_COMPONENT(CarControlSelection)
public:
    ds::Ref<ds::SceneObject> LR_HighLight_GO;
    ds::Ref<ds::SceneObject> wheel_HighLight_GO;
    std::int32_t carControlID = 0;

    void Change_selected_Control(std::int32_t id);

    static void describe(ds::TypeBuilder<CarControlSelection>& t);

protected:
    void onStart() override;
    void onFrame() override;
};

}  // namespace game
