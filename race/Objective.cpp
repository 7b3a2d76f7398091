/*
 * Tests a reached value against an objective's threshold, with equality passing in both
 * directions, and supplies the kinds' names.
 */
#include "race/Objective.h"

#include <array>
#include <cmath>

namespace game {

bool Objective::IsSuccessful(float performanceValue) const {
    if (std::isnan(performanceValue)) return false;
    switch (type) {
        case Type::BestTime:
        case Type::TimeTrial:
            return performanceValue <= successThreshold;
        case Type::CarDamage:
        case Type::AvoidObstacles:
            return performanceValue >= successThreshold;
        case Type::MaintainSpeed:
        case Type::BoosterCollectales:
            return false;
    }
    return false;
}

std::span<const std::string_view> enumNames(Objective::Type) {
    // Order must follow the enum's values 0 to 5. Static storage keeps the returned span valid
    // after the call.
    static constexpr std::array<std::string_view, 6> kNames = {"BestTime",      "TimeTrial",       "CarDamage",
                                                                "AvoidObstacles", "MaintainSpeed", "BoosterCollectales"};
    return kNames;
}

}  // namespace game
