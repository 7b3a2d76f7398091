#pragma once

#include <cstdint>

#include "platform/core/Component.h"

namespace game {

/// The collect control's payment: the daily reward's coins, a scene setting, paid through the
/// wallet's DailyRewardToPlayer when the player collects.
class DailyRewardPayout : public ds::Component {
    DS_COMPONENT(DailyRewardPayout)
public:
    std::int32_t rewardAmount = 100;  ///< coins per collected reward

    /// Pays `rewardAmount` into the scene's wallet.
    void Pay();

    static void describe(ds::TypeBuilder<DailyRewardPayout>& t);
};

}  // namespace game
