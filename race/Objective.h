#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace game {

/// One objective of a level: a kind and the value that passes it. A plain record.
class Objective {
public:
    enum class Type : std::int32_t {
        BestTime = 0,
        TimeTrial = 1,
        CarDamage = 2,
        AvoidObstacles = 3,
        MaintainSpeed = 4,
        BoosterCollectales = 5,
    };

    Objective(Type kind, float threshold) : type(kind), successThreshold(threshold) {}

    /// Times pass at or under the threshold, counts at or over it; the speed and booster kinds
    /// never pass; NaN never passes.
    bool IsSuccessful(float performanceValue) const;

    Type type;
    float successThreshold;
};

std::span<const std::string_view> enumNames(Objective::Type);

}  // namespace game
