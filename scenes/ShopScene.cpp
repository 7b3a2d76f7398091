#include "scenes/SceneBuilders.h"

#include <string>

#include "frontend/ReturnToMenu.h"
#include "garage/StoreManager.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/widgets/FloatingText.h"
#include "scenes/SceneStyle.h"
#include "scenes/UiKit.h"
#include "services/Ads_Manager.h"

namespace scenes {

namespace {
constexpr int kPacks = 3;
}

void buildShopScene(ds::Scene& scene) {
    ds::SceneObject& canvas = UiKit::canvas(scene, "Canvas");
    // A deep page of its own: white text over the bright sky read poorly.
    UiKit::panel(canvas, "Backdrop", {640.0f, 360.0f}, {1280.0f, 720.0f}, {0.07f, 0.10f, 0.18f, 1.0f})
        .getComponent<ds::Image>()->raycastTarget = false;
    UiKit::portrait(UiKit::label(canvas, "Title", "SHOP", {640.0f, 620.0f}, {400.0f, 80.0f}, 60).object(), {360.0f, 1090.0f},
                    {400.0f, 80.0f});
    addWallet(scene, canvas);

    auto& store = scene.createObject("StoreManager").addComponent<game::StoreManager>();
    store.CreditRewards = {100, 500, 1200};
    store.coinsRewards = {500, 2500, 6000};
    store.watchAdCoinReward = 100;
    store.watchAdCreditReward = 20;
    // Packs are paid by a watched video, as the free rewards are: the manager shows it and pays the
    // pack's own amount when the video has run to its end.
    auto& ads = scene.createObject("AdsManager").addComponent<game::Ads_Manager>();
    ads.storeManager = store;
    for (int i = 0; i < kPacks; ++i) {
        const std::string n = std::to_string(i);
        const float x = 300.0f + 340.0f * static_cast<float>(i);
        // Upright: coins in the left column, credits in the right, one pack a row, every row held
        // to the middle of the screen (a row in the top third would follow the top edge instead).
        const float row = 840.0f - 185.0f * static_cast<float>(i);
        ds::SceneObject& coinPack = UiKit::panel(canvas, "CoinPack" + n, {x, 430.0f}, {300.0f, 150.0f}, kPanelColor);
        UiKit::portrait(coinPack, {185.0f, row}, {300.0f, 150.0f});
        UiKit::label(coinPack, "Caption", "COINS", {90.0f, 112.0f}, {160.0f, 30.0f}, 22);
        store.coinAmountText.emplace_back(UiKit::label(coinPack, "coinAmountText" + n, "", {90.0f, 62.0f}, {160.0f, 40.0f}, 32));
        UiKit::button(coinPack, "GiveCoinReward_WatchAd" + n, "GET", {230.0f, 75.0f}, {110.0f, 110.0f})
            .onClick.bind(ads, &game::Ads_Manager::Button_CoinPackClicked, i);
        ds::SceneObject& creditPack = UiKit::panel(canvas, "CreditPack" + n, {x, 250.0f}, {300.0f, 150.0f}, kPanelColor);
        UiKit::portrait(creditPack, {535.0f, row}, {300.0f, 150.0f});
        UiKit::label(creditPack, "Caption", "CREDITS", {90.0f, 112.0f}, {160.0f, 30.0f}, 22);
        store.creditAmountText.emplace_back(
            UiKit::label(creditPack, "creditAmountText" + n, "", {90.0f, 62.0f}, {160.0f, 40.0f}, 32));
        UiKit::button(creditPack, "GiveCreditReward_WatchAd" + n, "GET", {230.0f, 75.0f}, {110.0f, 110.0f})
            .onClick.bind(ads, &game::Ads_Manager::Button_CreditPackClicked, i);
    }

    // Free coins and credits for a watched video: the manager notes which reward is wanted, then
    // shows the video; the reward is paid through the store when the video has run to its end.
    ds::Button& freeCoins = UiKit::button(canvas, "Button_CoinsAdClicked", "FREE COINS", {470.0f, 110.0f}, {280.0f, 64.0f});
    freeCoins.onClick.bind(ads, &game::Ads_Manager::Button_CoinsAdClicked);
    UiKit::portrait(freeCoins.object(), {185.0f, 300.0f}, {280.0f, 64.0f});
    ds::Button& freeCredits = UiKit::button(canvas, "Button_CreditsAdClicked", "FREE CREDITS", {810.0f, 110.0f}, {280.0f, 64.0f});
    freeCredits.onClick.bind(ads, &game::Ads_Manager::Button_CreditsAdClicked);
    UiKit::portrait(freeCredits.object(), {535.0f, 300.0f}, {280.0f, 64.0f});
    for (const char* name : {"Button_CoinsAdClicked", "Button_CreditsAdClicked"}) {
        canvas.find(name)->getComponent<ds::Button>()->onClick.bind(ads, &game::Ads_Manager::ShowRewardedAd);
    }

    // A press that finds no video says so over the packs; the message's labels centre on this point.
    ds::SceneObject& message = scene.createObject("NoVideoMessage", &canvas);
    auto& messageRect = message.addComponent<ds::RectTransform>();
    messageRect.anchorMin = messageRect.anchorMax = {0.5f, 0.5f};
    messageRect.anchoredPosition = {0.0f, -15.0f};
    messageRect.sizeDelta = {0.0f, 0.0f};
    auto& floating = message.addComponent<ds::FloatingText>();
    floating.fontSize = 30;
    floating.color = {1.0f, 0.93f, 0.55f, 1.0f};  // light on the deep backdrop, between the pack rows
    floating.lifetimeSeconds = 2.5f;
    floating.riseSpeed = 8.0f;
    ads.noVideoMessage = floating;

    ds::SceneObject& controller = scene.createObject("SceneController");
    auto& back = controller.addComponent<game::ReturnToMenu>();
    ds::Button& backButton = UiKit::backKey(UiKit::button(canvas, "Button_Back", "BACK", {140.0f, 660.0f}, {200.0f, 64.0f}));
    backButton.onClick.bind(back, &game::ReturnToMenu::Button_Back);
    UiKit::portrait(backButton.object(), {120.0f, 1220.0f}, {200.0f, 64.0f});
}

}  // namespace scenes
