#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace game {

/// The spoiler variants of a car; shows the car's saved spoiler when the car is created.
class Spoilers_Holder : public ds::Component {
    DS_COMPONENT(Spoilers_Holder)
public:
    std::int32_t carID = 0;  ///< car index of this car
    std::vector<ds::Ref<ds::SceneObject>> Spoilers;  ///< one variant per item index

    /// Hides every variant, then shows variant `id` when `state`.
    void SetSpoiler(std::int32_t id, bool state);

    static void describe(ds::TypeBuilder<Spoilers_Holder>& t);

protected:
    void onCreate() override;
};

}  // namespace game
