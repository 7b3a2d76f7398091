/*
 * Keeps the coin and credit balances in memory and mirrors each change to a label and the
 * preference store. onStart loads both balances; from then on the public change methods go through
 * addCoins or addCredits, which add, redraw and save in one step. The getters answer from memory
 * and do not read the store. Sums are held at the 32-bit limits, and labels share one number
 * format.
 */
#include "garage/CoinsManager.h"

#include <limits>

#include "platform/audio/AudioSource.h"
#include "platform/core/DeviceLocale.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Text.h"

namespace game {

DS_DEFINE_COMPONENT(CoinsManager, ds::Component)

void CoinsManager::describe(ds::TypeBuilder<CoinsManager>& t) {
    t.field("totalCoins", &CoinsManager::totalCoins)
        .field("totalCredits", &CoinsManager::totalCredits)
        .field("totalCoinKey", &CoinsManager::totalCoinKey)
        .field("totalCreditKey", &CoinsManager::totalCreditKey)
        .field("totalCoinText", &CoinsManager::totalCoinText)
        .field("totalCreditText", &CoinsManager::totalCreditText)
        .field("showOfferWindow", &CoinsManager::showOfferWindow)
        .field("audioSource", &CoinsManager::audioSource)
        .field("buyClip", &CoinsManager::buyClip)
        .field("errorClip", &CoinsManager::errorClip)
        .operation("GetMoney", &CoinsManager::GetMoney)
        .operation("GetCredit", &CoinsManager::GetCredit)
        .operation("ChangeMoney", &CoinsManager::ChangeMoney)
        .operation("ChangeCredit", &CoinsManager::ChangeCredit)
        .operation("SetMoney", &CoinsManager::SetMoney)
        .operation("SetCredit", &CoinsManager::SetCredit)
        .operation("DailyRewardToPlayer", &CoinsManager::DailyRewardToPlayer)
        .operation("UpdateDisplay", &CoinsManager::UpdateDisplay)
        .operation("UpdateCreditDisplay", &CoinsManager::UpdateCreditDisplay)
        .operation("PlayAudio", &CoinsManager::PlayAudio);
}

// The sum is formed in 64 bits, since overflow of a signed 32-bit sum is undefined: 2,147,483,000
// + 1,000 passes the maximum and returns 2,147,483,647.
std::int32_t CoinsManager::saturatingAdd(std::int32_t a, std::int32_t b) {
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(sum);
}

std::string CoinsManager::formatBalance(std::int32_t balance) {
    // Negative balances, however large, fall in the plain branch: grouping starts above 50.
    std::string digits = std::to_string(balance);
    if (balance <= 50) return digits;
    const std::string& separator = ds::DeviceLocale::groupSeparator();
    std::string grouped;
    // An upper bound: six digits reserve room for two separators and use one.
    grouped.reserve(digits.size() + (digits.size() / 3) * separator.size());
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes in wherever the digits left are a multiple of three: 1234567 gets one
        // before index 1 and one before index 4. Testing i > 0 keeps 123456 from starting with
        // one, and 51..999 gain none.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += separator;
        grouped += digits[i];
    }
    return grouped;
}

// The balances must be loaded before the labels are drawn. A key with no entry counts as 0, so a
// new player starts with an empty wallet.
void CoinsManager::onStart() {
    audioSource = getComponent<ds::AudioSource>();
    ds::PrefStore& store = ds::prefs(engine());
    totalCoins = store.getInt(totalCoinKey, 0);
    totalCredits = store.getInt(totalCreditKey, 0);
    UpdateDisplay();
    UpdateCreditDisplay();
}

void CoinsManager::onFrame() {
    // Developer keys; a stray press on a desktop keyboard must not wipe a player's progress.
    if (!engine().developerMode()) return;
    const ds::Input& input = ds::input(engine());
    ds::PrefStore& store = ds::prefs(engine());
    // Clears the whole store, including item ownership and selection, not just the balances. It
    // runs before the E check, so both keys in one frame leave 1,000,000 stored coins.
    if (input.getKeyDown(ds::Key::H)) store.deleteAll();
    if (input.getKeyDown(ds::Key::E)) {
        // Only the stored balance grows: the wallet loaded now keeps its value until the next scene.
        store.setInt(totalCoinKey, saturatingAdd(store.getInt(totalCoinKey, 0), 1'000'000));
    }
}

std::int32_t CoinsManager::GetMoney() { return totalCoins; }

// Holds the stored value only once onStart has run.
std::int32_t CoinsManager::GetCredit() { return totalCredits; }

// Accepts any sign and sets no floor at zero, so a caller that spends must compare the balance
// first, as Car_Shop::BuyItem does with credits.
void CoinsManager::addCoins(std::int32_t value) {
    totalCoins = saturatingAdd(totalCoins, value);
    UpdateDisplay();
    ds::prefs(engine()).setInt(totalCoinKey, totalCoins);
}

// The credit twin of addCoins: 300 credits and a value of -120 leave 180 in memory, on the label
// and in the store.
void CoinsManager::addCredits(std::int32_t value) {
    totalCredits = saturatingAdd(totalCredits, value);
    UpdateCreditDisplay();
    ds::prefs(engine()).setInt(totalCreditKey, totalCredits);
}

void CoinsManager::ChangeMoney(std::int32_t value) { addCoins(value); }
void CoinsManager::ChangeCredit(std::int32_t value) { addCredits(value); }
// With 400 coins, SetMoney(100) gives 500, not 100.
void CoinsManager::SetMoney(std::int32_t value) { addCoins(value); }
void CoinsManager::SetCredit(std::int32_t value) { addCredits(value); }
void CoinsManager::DailyRewardToPlayer(std::int32_t rewardAMount) { addCoins(rewardAMount); }

void CoinsManager::UpdateDisplay() {
    // A scene may leave the label out; the balance is still kept and saved.
    if (ds::Text* label = totalCoinText.get()) label->text = formatBalance(totalCoins);
}

void CoinsManager::UpdateCreditDisplay() {
    if (ds::Text* label = totalCreditText.get()) label->text = formatBalance(totalCredits);
}

void CoinsManager::PlayAudio(std::int32_t id) {
    ds::AudioSource* source = audioSource.get();
    // With no audio source on the object the sound is skipped silently.
    if (source == nullptr) return;
    source->playOneShot(id == 0 ? buyClip : errorClip);
}

}  // namespace game
