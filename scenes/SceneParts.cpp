/*
 * Builds the money display that several scenes share: a panel of icons and counts on the canvas,
 * and a parentless wallet object whose manager receives the two count labels and is returned to
 * the caller.
 */
#include "scenes/SceneBuilders.h"

#include "garage/CoinsManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Scene.h"
#include "platform/ui/Text.h"
#include "scenes/SceneStyle.h"
#include "scenes/UiKit.h"

namespace scenes {

game::CoinsManager& addWallet(ds::Scene& scene, ds::SceneObject& canvas) {
    // Centred at 1120 and 280 wide, the panel ends at x 1260, 20 short of a 1280-wide canvas.
    ds::SceneObject& collectables = UiKit::panel(canvas, "Collectables", {1120.0f, 660.0f}, {280.0f, 90.0f}, kPanelColor);
    UiKit::portrait(collectables, {560.0f, 1220.0f}, {280.0f, 90.0f});
    // Children are placed within the panel's own rectangle: the coin and the gem, each with its count.
    UiKit::image(collectables, "CoinIcon", "coin", {36.0f, 67.0f}, {32.0f, 32.0f});
    UiKit::image(collectables, "CreditIcon", "credit", {36.0f, 23.0f}, {32.0f, 32.0f});
    ds::Text& coins = UiKit::label(collectables, "CoinText", "0", {160.0f, 67.0f}, {200.0f, 40.0f}, 28);
    ds::Text& credits = UiKit::label(collectables, "CreditText", "0", {160.0f, 23.0f}, {200.0f, 40.0f}, 28);

    ds::SceneObject& wallet = scene.createObject("Wallet");
    auto& source = wallet.addComponent<ds::AudioSource>();
    // Adding the source must not make a sound as the scene starts.
    source.playOnAwake = false;
    auto& manager = wallet.addComponent<game::CoinsManager>();
    manager.totalCoinText = coins;
    manager.totalCreditText = credits;
    return manager;
}

}  // namespace scenes
