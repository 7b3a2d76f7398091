/*
 * Looks the wallet up at each payment instead of holding a reference to it; in a scene without a
 * CoinsManager, Pay does nothing.
 */
#include "frontend/DailyRewardPayout.h"

#include "garage/CoinsManager.h"
#include "platform/core/Engine.h"

namespace game {

DS_DEFINE_COMPONENT(DailyRewardPayout, ds::Component)

void DailyRewardPayout::describe(ds::TypeBuilder<DailyRewardPayout>& t) {
    t.field("rewardAmount", &DailyRewardPayout::rewardAmount).operation("Pay", &DailyRewardPayout::Pay);
}

void DailyRewardPayout::Pay() {
    if (CoinsManager* wallet = engine().findObjectOfType<CoinsManager>()) wallet->DailyRewardToPlayer(rewardAmount);
}

}  // namespace game
