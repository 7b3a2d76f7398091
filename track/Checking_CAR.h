#pragma once

#include <cstdint>

#include "platform/core/Component.h"

namespace game {

/// On the trigger collider of a computer car: that car's finish flag, set by the finish line.
class Checking_CAR : public ds::Component {
    DS_COMPONENT(Checking_CAR)
public:
    std::int32_t position = 0;
    bool hasCrossedFinishLine = false;
    float raceCompletionTime = 0.0f;
    bool finished = false;

    static void describe(ds::TypeBuilder<Checking_CAR>& t);
};

}  // namespace game
