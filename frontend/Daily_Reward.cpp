/*
 * Runs the countdown as a routine that compares the clock with the saved moment and switches the
 * label and the collect button. GetReward saves the new moment before it starts the routine,
 * because the routine reads that moment once, at its beginning. It stops the old routine first, so
 * two never write the same label.
 */
#include "frontend/Daily_Reward.h"

#include <fmt/format.h>

#include "frontend/DateTimeExtension.h"
#include "save/SavedKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace game {

DS_DEFINE_COMPONENT(Daily_Reward, ds::Component)

void Daily_Reward::describe(ds::TypeBuilder<Daily_Reward>& t) {
    t.field("txt_timer", &Daily_Reward::txt_timer)
        .field("RewardButton", &Daily_Reward::RewardButton)
        .field("giftButton", &Daily_Reward::giftButton)
        .field("hours", &Daily_Reward::hours)
        .operation("GetReward", &Daily_Reward::GetReward);
}

std::string Daily_Reward::countdownText(std::chrono::system_clock::duration remaining) {
    return countdownText(std::chrono::duration_cast<std::chrono::milliseconds>(remaining));
}

std::string Daily_Reward::countdownText(std::chrono::milliseconds remaining) {
    // Components truncate toward zero, as a time span's do.
    const auto totalSeconds = std::chrono::duration_cast<std::chrono::seconds>(remaining).count();
    // 90000 s is 25 h, and 25 % 24 leaves 1, so the text is "1:0:0".
    const auto h = (totalSeconds / 3600) % 24;
    const auto m = (totalSeconds / 60) % 60;
    const auto s = totalSeconds % 60;
    return fmt::format("{}:{}:{}", h, m, s);
}

void Daily_Reward::onStart() {
    // The flag marks that a waiting period was begun before. The first start begins one through
    // GetReward; later starts resume the saved one.
    if (ds::prefs(engine()).getInt(SavedKeys::kReward, 0) == 1) {
        startRoutine(CountdownRoutine());
    } else {
        GetReward();
        ds::prefs(engine()).setInt(SavedKeys::kReward, 1);
    }
}

void Daily_Reward::onFrame() {
    const ds::SceneObject* reward = RewardButton.get();
    const ds::SceneObject* gift = giftButton.get();
    if (gift == nullptr) return;
    if (ds::Button* button = gift->getComponent<ds::Button>()) {
        // With no RewardButton set, the gift button is not interactable.
        button->interactable = reward != nullptr && reward->activeInHierarchy();
    }
}

void Daily_Reward::GetReward() {
    // The sum is held within the clock's range, so even a huge `hours` gives a usable moment.
    const auto next = DateTimeExtension::later(engine().clock().now(), std::chrono::hours(hours));
    DateTimeExtension::SaveDate(engine(), next, SavedKeys::kSavedDate);
    stopAllRoutines();
    startRoutine(CountdownRoutine());
}

ds::Routine Daily_Reward::CountdownRoutine() {
    const auto saved = DateTimeExtension::GetSavedDate(engine());
    // Looked at again every second, so a reward that falls due while the menu stays open turns the
    // countdown into the collect button there and then.
    while (true) {
        // In whole seconds: a saved moment centuries away is a difference the clock's ticks cannot hold.
        const auto remaining = DateTimeExtension::millisecondsBetween(engine().clock().now(), saved);
        // With 400 ms left this is still waiting: the label reads "0:0:0" until the next check.
        const bool waiting = remaining > std::chrono::milliseconds::zero();
        if (ds::SceneObject* button = RewardButton.get()) button->setActive(!waiting);
        if (!waiting) {
            if (ds::Text* label = txt_timer.get()) label->text = "Collect Reward!!";
            ds::Log::info("StopCoroutine");
            // The button stays shown after this, until GetReward starts a new routine.
            co_return;
        }
        if (ds::Text* label = txt_timer.get()) label->text = countdownText(remaining);
        co_await ds::WaitSeconds{1.0};
    }
}

}  // namespace game
