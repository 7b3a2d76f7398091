/*
 * Keeps the shop's pack labels in step with the reward amounts and pays out advertisement rewards.
 * onFrame rewrites a label only when its amount no longer matches. The two button operations pass
 * their configured amounts to the two Give operations, which reach the wallet through wallet(), so
 * a missing wallet is handled in one place.
 */
#include "garage/StoreManager.h"

#include <string>

#include "garage/CoinsManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Text.h"

namespace game {

DS_DEFINE_COMPONENT(StoreManager, ds::Component)

void StoreManager::describe(ds::TypeBuilder<StoreManager>& t) {
    t.field("coinsManager", &StoreManager::coinsManager)
        .field("CreditRewards", &StoreManager::CreditRewards)
        .field("creditAmountText", &StoreManager::creditAmountText)
        .field("coinsRewards", &StoreManager::coinsRewards)
        .field("coinAmountText", &StoreManager::coinAmountText)
        .field("watchAdCoinReward", &StoreManager::watchAdCoinReward)
        .field("watchAdCreditReward", &StoreManager::watchAdCreditReward)
        .operation("GiveCreditReward_WatchAd", &StoreManager::GiveCreditReward_WatchAd)
        .operation("GiveCoinReward_WatchAd", &StoreManager::GiveCoinReward_WatchAd)
        .operation("Button_AwardCreditToPlayer", &StoreManager::Button_AwardCreditToPlayer)
        .operation("Button_AwardCoinToPlayer", &StoreManager::Button_AwardCoinToPlayer);
}

void StoreManager::onStart() { coinsManager = engine().findObjectOfType<CoinsManager>(); }

namespace {

// Amounts and labels are paired by index. Labels beyond the last amount are not touched, and an
// empty amount list writes nothing.
void showAmounts(const std::vector<std::int32_t>& amounts, const std::vector<ds::Ref<ds::Text>>& labels,
                 std::string_view labelField) {
    for (std::size_t i = 0; i < amounts.size(); ++i) {
        // With 4 amounts and 3 labels, the first three are filled and i = 3 ends the loop. The
        // warning is keyed by the field name, so the credit and coin lists each get their own.
        if (i >= labels.size()) {
            // A scene file with fewer labels than packs: show what has a label, say so once.
            ds::Log::warningOnce(labelField, fmt::format("StoreManager: {} has {} labels for {} amounts", labelField,
                                                         labels.size(), amounts.size()));
            return;
        }
        ds::Text* label = labels[i].get();
        // An empty slot is skipped rather than ending the loop, so later labels still get the
        // amount at their own index.
        if (label == nullptr) continue;
        // Only on change: the labels are refreshed every frame and the text rarely moves.
        std::string text = "x" + std::to_string(amounts[i]);
        if (label->text != text) label->text = std::move(text);
    }
}

}  // namespace

void StoreManager::onFrame() {
    showAmounts(CreditRewards, creditAmountText, "creditAmountText");
    showAmounts(coinsRewards, coinAmountText, "coinAmountText");
}

// Returns null when the wallet is missing, so callers must check. The lookup is not repeated here:
// a reward that arrives without a wallet is dropped, not kept for later.
CoinsManager* StoreManager::wallet() {
    CoinsManager* found = coinsManager.get();
    if (found == nullptr) ds::Log::warningOnce("StoreManager.coinsManager", "StoreManager: no wallet; reward not paid");
    return found;
}

void StoreManager::GiveCreditReward_WatchAd(std::int32_t rewardAmount) {
    if (CoinsManager* w = wallet()) w->SetCredit(rewardAmount);
}

void StoreManager::GiveCoinReward_WatchAd(std::int32_t rewardAmount) {
    if (CoinsManager* w = wallet()) w->SetMoney(rewardAmount);
}

void StoreManager::Button_AwardCreditToPlayer() { GiveCreditReward_WatchAd(watchAdCreditReward); }

void StoreManager::Button_AwardCoinToPlayer() { GiveCoinReward_WatchAd(watchAdCoinReward); }

}  // namespace game
