#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace ds {
class Text;
}

namespace game {

class CoinsManager;

/// The shop scene's pack labels and reward payer: shows the coin and credit pack amounts ("x500")
/// and pays the rewards of watched advertisements into the scene's wallet. The advertising
/// manager calls the two award operations when a rewarded video has been watched.
class StoreManager : public ds::Component {
    DS_COMPONENT(StoreManager)
public:
    ds::Ref<CoinsManager> coinsManager;  ///< the scene's wallet, found at start
    std::vector<std::int32_t> CreditRewards;
    std::vector<ds::Ref<ds::Text>> creditAmountText;  ///< one per credit pack, at least as many
    std::vector<std::int32_t> coinsRewards;
    std::vector<ds::Ref<ds::Text>> coinAmountText;  ///< one per coin pack, at least as many
    std::int32_t watchAdCoinReward = 0;    ///< coins for a watched coin advertisement
    std::int32_t watchAdCreditReward = 0;  ///< credits for a watched credit advertisement

    /// Adds `rewardAmount` credits to the wallet (for controls bound in the scene).
    void GiveCreditReward_WatchAd(std::int32_t rewardAmount);
    /// Adds `rewardAmount` coins to the wallet (for controls bound in the scene).
    void GiveCoinReward_WatchAd(std::int32_t rewardAmount);
    /// Adds `watchAdCreditReward` credits to the wallet.
    void Button_AwardCreditToPlayer();
    /// Adds `watchAdCoinReward` coins to the wallet.
    void Button_AwardCoinToPlayer();

    static void describe(ds::TypeBuilder<StoreManager>& t);

protected:
    void onStart() override;
    void onFrame() override;

private:
    CoinsManager* wallet();
};

}  // namespace game
