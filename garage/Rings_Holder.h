#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"

namespace game {

/// The rims of a car: six styles, each a list of all the objects of that style on the car (one per
/// wheel). Shows the saved style when the car is created.
class Rings_Holder : public ds::Component {
    DS_COMPONENT(Rings_Holder)
public:
    static constexpr std::int32_t kStyleCount = 6;

    std::int32_t carID = 0;  ///< car index of this car
    std::vector<ds::Ref<ds::SceneObject>> Ring_0;
    std::vector<ds::Ref<ds::SceneObject>> Ring_1;
    std::vector<ds::Ref<ds::SceneObject>> Ring_2;
    std::vector<ds::Ref<ds::SceneObject>> Ring_3;
    std::vector<ds::Ref<ds::SceneObject>> Ring_4;
    std::vector<ds::Ref<ds::SceneObject>> Ring_5;
    std::vector<ds::Color> rimsColors;

    /// Shows (true) or hides (false) every object of rim style `id`; other styles stay as they
    /// are, and an `id` outside 0..5 does nothing.
    void SetRing(std::int32_t id, bool state);
    /// The object list of style `id` (0..5), or nullptr.
    const std::vector<ds::Ref<ds::SceneObject>>* style(std::int32_t id) const;

    static void describe(ds::TypeBuilder<Rings_Holder>& t);

protected:
    void onCreate() override;
};

}  // namespace game
