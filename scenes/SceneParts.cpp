#include "scenes/SceneBuilders.h"

#include "garage/CoinsManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Scene.h"
#include "platform/ui/Text.h"
#include "scenes/SceneStyle.h"
#include "scenes/UiKit.h"

namespace scenes {

game::CoinsManager& addWallet(ds::Scene& scene, ds::SceneObject& canvas) {
    ds::SceneObject& collectables = UiKit::panel(canvas, "Collectables", {1100.0f, 660.0f}, {320.0f, 90.0f}, kPanelColor);
    // Children are placed within the panel's own rectangle.
    ds::Text& coins = UiKit::label(collectables, "CoinText", "0", {100.0f, 67.0f}, {180.0f, 40.0f}, 28);
    ds::Text& credits = UiKit::label(collectables, "CreditText", "0", {100.0f, 23.0f}, {180.0f, 40.0f}, 28);
    UiKit::label(collectables, "CoinCaption", "Coins", {260.0f, 67.0f}, {110.0f, 40.0f}, 22);
    UiKit::label(collectables, "CreditCaption", "Credits", {260.0f, 23.0f}, {110.0f, 40.0f}, 22);

    ds::SceneObject& wallet = scene.createObject("Wallet");
    auto& source = wallet.addComponent<ds::AudioSource>();
    source.playOnAwake = false;
    auto& manager = wallet.addComponent<game::CoinsManager>();
    manager.totalCoinText = coins;
    manager.totalCreditText = credits;
    return manager;
}

}  // namespace scenes
