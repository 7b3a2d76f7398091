#include "scenes/GameScenes.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "frontend/ReturnToMenu.h"
#include "garage/CoinsManager.h"
#include "platform/audio/AudioLibrary.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "scenes/SceneSettings.h"
#include "scenes/UiKit.h"

namespace scenes {

namespace {

constexpr ds::Color kPanelColor{0.08f, 0.09f, 0.12f, 0.85f};

/// A short tone sweeping from one pitch to another with a soft end: the game's own sounds.
ds::AudioClip sweep(std::string name, float fromHz, float toHz, float seconds) {
    constexpr int kRate = 22050;
    const auto count = static_cast<std::size_t>(seconds * kRate);
    std::vector<float> samples(count);
    double phase = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(count);
        const float hz = fromHz + (toHz - fromHz) * t;
        phase += 2.0 * std::numbers::pi * hz / kRate;
        samples[i] = 0.4f * (1.0f - t) * static_cast<float>(std::sin(phase));
    }
    return ds::AudioClip(std::move(name), std::move(samples), kRate);
}

void addGameSounds() {
    ds::AudioLibrary& library = ds::audioLibrary();
    library.add(sweep("buy", 660.0f, 1320.0f, 0.25f));
    library.add(sweep("error", 220.0f, 110.0f, 0.3f));
}

/// The wallet with its coin and credit labels, in the top-right corner of `canvas`.
void addWallet(ds::Scene& scene, ds::SceneObject& canvas) {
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
}

/// Builds the scene's objects, then applies its settings file; a refused file is reported, and the
/// scene keeps the defaults its builder gave.
template <class Build>
ds::Engine::SceneBuilder withSettings(const SceneSettings& settings, std::string_view settingsName, Build build) {
    return [&settings, settingsName, build](ds::Scene& scene) {
        build(scene);
        if (ds::Status status = settings.applyTo(scene, settingsName); !status.ok()) {
            ds::Log::error(status.error().message);
        }
    };
}

void buildLoading(ds::Scene& scene) {
    ds::SceneObject& canvas = UiKit::canvas(scene, "Canvas");
    UiKit::label(canvas, "Title", "DUNESTRIKE", {640.0f, 420.0f}, {800.0f, 120.0f}, 72);
    UiKit::label(canvas, "LoadingText", "Loading...", {640.0f, 250.0f}, {400.0f, 50.0f}, 28);
    ds::SceneObject& sliderObject = UiKit::panel(canvas, "loadingSlider", {640.0f, 200.0f}, {600.0f, 24.0f}, kPanelColor);
    auto& slider = sliderObject.addComponent<ds::Slider>();
    slider.interactable = false;
}

void buildMenu(ds::Scene& scene) {
    ds::SceneObject& canvas = UiKit::canvas(scene, "Canvas");
    UiKit::label(canvas, "Title", "DUNESTRIKE", {640.0f, 560.0f}, {800.0f, 120.0f}, 72);
    addWallet(scene, canvas);
}

void buildRace(ds::Scene& scene, std::string_view title) {
    ds::SceneObject& canvas = UiKit::canvas(scene, "Canvas");
    UiKit::label(canvas, "MapName", std::string(title), {640.0f, 680.0f}, {600.0f, 50.0f}, 30);
    addWallet(scene, canvas);
}

void buildComingSoon(ds::Scene& scene) {
    ds::SceneObject& canvas = UiKit::canvas(scene, "Canvas");
    UiKit::label(canvas, "Message", "A new map is on its way", {640.0f, 420.0f}, {900.0f, 80.0f}, 44);
    ds::SceneObject& controller = scene.createObject("SceneController");
    auto& back = controller.addComponent<game::ReturnToMenu>();
    UiKit::button(canvas, "Button_Back", "Back", {640.0f, 240.0f}).onClick.bind(back, &game::ReturnToMenu::Button_Back);
}

void buildShop(ds::Scene& scene) {
    ds::SceneObject& canvas = UiKit::canvas(scene, "Canvas");
    UiKit::label(canvas, "Title", "SHOP", {640.0f, 620.0f}, {600.0f, 90.0f}, 60);
    addWallet(scene, canvas);
    ds::SceneObject& controller = scene.createObject("SceneController");
    auto& back = controller.addComponent<game::ReturnToMenu>();
    UiKit::button(canvas, "Button_Back", "Back", {140.0f, 660.0f}, {200.0f, 64.0f})
        .onClick.bind(back, &game::ReturnToMenu::Button_Back);
}

}  // namespace

void registerGameScenes(ds::Engine& engine, const SceneSettings& settings) {
    addGameSounds();
    using L = SceneList;
    engine.registerScene(L::kLoading, std::string(L::kLoadingName), withSettings(settings, "loading", buildLoading));
    engine.registerScene(L::kMenu, std::string(L::kMenuName), withSettings(settings, "menu", buildMenu));
    engine.registerScene(L::kForest, std::string(L::kForestName),
                         withSettings(settings, "forest", [](ds::Scene& s) { buildRace(s, "Forest"); }));
    engine.registerScene(L::kDesert, std::string(L::kDesertName),
                         withSettings(settings, "desert", [](ds::Scene& s) { buildRace(s, "Desert"); }));
    engine.registerScene(L::kSnow, std::string(L::kSnowName),
                         withSettings(settings, "snow", [](ds::Scene& s) { buildRace(s, "Snow"); }));
    engine.registerScene(L::kComingSoon, std::string(L::kComingSoonName),
                         withSettings(settings, "comingsoon", buildComingSoon));
    engine.registerScene(-1, std::string(L::kShopName), withSettings(settings, "shop", buildShop));
}

}  // namespace scenes
