#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"

namespace ds {
class Text;
}

namespace game {

/// The daily reward: one saved moment ("SavedDate") from which the next reward is collectable.
/// Before it, a countdown shows and the collect button hides; after it, the collect button shows
/// with "Collect Reward!!". The coins are paid by the wallet's DailyRewardToPlayer, which the
/// collect control calls too.
class Daily_Reward : public ds::Component {
    DS_COMPONENT(Daily_Reward)
public:
    ds::Ref<ds::Text> txt_timer;
    ds::Ref<ds::SceneObject> RewardButton;
    ds::Ref<ds::SceneObject> giftButton;  ///< interactable exactly while RewardButton is shown
    std::int32_t hours = 24;              ///< waiting period, whole hours

    /// Sets the next collectable moment to now + `hours` and restarts the countdown. Pays nothing.
    void GetReward();

    /// A remaining time as the countdown shows it: hours within the day, minutes and seconds,
    /// without leading zeros ("5:3:9"); whole days are dropped.
    static std::string countdownText(std::chrono::system_clock::duration remaining);
    static std::string countdownText(std::chrono::milliseconds remaining);

    static void describe(ds::TypeBuilder<Daily_Reward>& t);

protected:
    void onStart() override;
    void onFrame() override;

private:
    ds::Routine CountdownRoutine();
};

}  // namespace game
