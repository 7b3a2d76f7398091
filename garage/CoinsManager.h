#pragma once

#include <cstdint>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace ds {
class AudioSource;
class SceneObject;
class Text;
}  // namespace ds

namespace game {

/// The wallet of a scene: the player's coin and credit balances in memory, their two labels, and
/// the store entries that carry them between scenes. Every change goes through it, so the label,
/// the memory and the store always agree. One per scene that deals with money.
class CoinsManager : public ds::Component {
    DS_COMPONENT(CoinsManager)
public:
    std::int32_t totalCoins = 0;
    std::int32_t totalCredits = 0;
    std::string totalCoinKey;    ///< store key of the coin balance (the same in every scene)
    std::string totalCreditKey;  ///< store key of the credit balance (the same in every scene)
    ds::Ref<ds::Text> totalCoinText;
    ds::Ref<ds::Text> totalCreditText;
    /// Shown by the shop when credits do not cover a purchase; the wallet never touches it.
    ds::Ref<ds::SceneObject> showOfferWindow;
    ds::Ref<ds::AudioSource> audioSource;
    ds::AudioClipRef buyClip;
    ds::AudioClipRef errorClip;

    std::int32_t GetMoney();
    std::int32_t GetCredit();
    /// Adds `value` (which may be negative) to the coins; the label and the store follow.
    void ChangeMoney(std::int32_t value);
    void ChangeCredit(std::int32_t value);
    /// Adds, like ChangeMoney: the name is old, the behaviour is what callers rely on.
    void SetMoney(std::int32_t value);
    void SetCredit(std::int32_t value);
    void DailyRewardToPlayer(std::int32_t rewardAMount);
    void UpdateDisplay();
    void UpdateCreditDisplay();
    /// 0 plays the purchase sound, anything else the refusal sound.
    void PlayAudio(std::int32_t id);

    /// A balance as the labels show it: up to 50 as plain digits, above 50 grouped by thousands
    /// with the device's group separator.
    static std::string formatBalance(std::int32_t balance);
    /// a + b, held at the 32-bit limits instead of wrapping.
    static std::int32_t saturatingAdd(std::int32_t a, std::int32_t b);

    static void describe(ds::TypeBuilder<CoinsManager>& t);

protected:
    void onStart() override;
    void onFrame() override;

private:
    void addCoins(std::int32_t value);
    void addCredits(std::int32_t value);
};

}  // namespace game
