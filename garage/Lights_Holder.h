#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace game {

/// The light-colour variants of a car; shows the car's saved lights when the car is created.
class Lights_Holder : public ds::Component {
    DS_COMPONENT(Lights_Holder)
public:
    std::int32_t carID = 0;  ///< car index of this car
    std::vector<ds::Ref<ds::SceneObject>> Lights;  ///< one variant per item index

    /// Hides every variant, then shows variant `id` when `state`.
    void SetLight(std::int32_t id, bool state);

    static void describe(ds::TypeBuilder<Lights_Holder>& t);

protected:
    void onCreate() override;
};

}  // namespace game
