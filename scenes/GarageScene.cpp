#include <array>
#include <functional>
#include <string>
#include <vector>

#include "garage/CameraRotate.h"
#include "garage/Car_Shop.h"
#include "garage/Color_Selection.h"
#include "garage/CoinsManager.h"
#include "garage/Customization_UI_Control.h"
#include "garage/GarageLens.h"
#include "garage/GarageOrbit.h"
#include "garage/Garage_Camera.h"
#include "garage/Light_Selection.h"
#include "garage/MainUtility.h"
#include "garage/Rims_Selection.h"
#include "garage/Spoiler_Selection.h"
#include "garage/Texture_Selection.h"
#include "garage/TouchCam.h"
#include "garage/UpdateButtonColors.h"
#include "garage/UpdateLightButtonColors.h"
#include "garage/Vehicle_Selection.h"
#include "frontend/SoundManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/render/Camera.h"
#include "scenes/CarTemplates.h"
#include "scenes/art/Showroom.h"
#include "scenes/MenuParts.h"
#include "scenes/RaceContent.h"
#include "scenes/SceneStyle.h"
#include "scenes/TrackPreviews.h"
#include "scenes/UiKit.h"

namespace scenes {

namespace {

/// One item panel's controls, by item index.
struct ItemButtons {
    std::vector<ds::Ref<ds::Image>> swatches;
    std::vector<ds::Ref<ds::Image>> markers;
    std::vector<ds::Ref<ds::SceneObject>> locks;
    std::vector<ds::Ref<ds::Text>> prices;
};

/// A panel of `count` item buttons named `<prefix>Button<i>`, each with its marker, lock sign and
/// price label; `bind` wires button i.
ItemButtons itemPanel(ds::SceneObject& panel, const std::string& prefix, int count,
                      const std::function<void(ds::Button&, int)>& bind) {
    ItemButtons out;
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        const float x = 70.0f + static_cast<float>(i % 3) * 120.0f;
        const float y = 290.0f - static_cast<float>(i / 3) * 130.0f;
        ds::Button& button = UiKit::button(panel, prefix + "Button" + n, "", {x, y}, {100.0f, 100.0f});
        auto* swatch = button.getComponent<ds::Image>();
        swatch->color = {0.8f, 0.8f, 0.8f, 1.0f};
        out.swatches.emplace_back(*swatch);
        out.markers.emplace_back(UiKit::image(button.object(), prefix + "Marker" + n, MenuSprites::kMarkerOther,
                                              {50.0f, 8.0f}, {90.0f, 10.0f}));
        out.locks.emplace_back(UiKit::image(button.object(), prefix + "Lock" + n, MenuSprites::kLock, {50.0f, 60.0f},
                                            {40.0f, 40.0f}).object());
        // The price on a dark tag: it reads on any swatch, white or yellow.
        UiKit::panel(button.object(), prefix + "PriceTag" + n, {50.0f, 25.0f}, {70.0f, 24.0f}, kPanelColor)
            .getComponent<ds::Image>()->raycastTarget = false;
        out.prices.emplace_back(UiKit::label(button.object(), prefix + "Price" + n, "", {50.0f, 25.0f}, {70.0f, 24.0f}, 18));
        bind(button, i);
    }
    return out;
}

// The garage camera's stations around the car (its nose towards +z), all looking at one point.
// The customisation menu covers the right of the screen, so each part's station shows it left of
// the car's centre.
constexpr ds::Vec3 kCameraLook{0.0f, 0.6f, 0.0f};
constexpr std::int32_t kWholeCar = 0, kWheels = 1, kFront = 2, kBack = 3;
constexpr std::array<ds::Vec3, 4> kCameraStations{{
    {4.2f, 2.0f, 4.6f},    // the whole car, three quarters from the front
    {-3.3f, 0.75f, 2.7f},  // low beside the front wheels
    {-1.2f, 1.0f, 5.2f},   // before the nose
    {2.0f, 2.6f, -4.6f},   // above and behind the tail
}};

template <class T>
void call(ds::Button& button, T& target, void (T::*method)()) {
    button.onClick.bind(target, method);
}

}  // namespace

void buildGarage(MenuContext& context) {
    ds::Scene& scene = *context.scene;
    ds::Engine& engine = scene.engine();
    game::MainUtility& utility = *context.utility;
    game::SoundManager& sound = *context.sound;
    ds::SceneObject& canvas = *context.canvas;
    ds::SceneObject& mainMenu = *context.mainMenu;

    // --- The item shop and the swatch colours (the wallet exists: the shop finds it when created) ---
    // The item prices come from the menu's settings file.
    auto& shop = scene.createObject("CarShop").addComponent<game::Car_Shop>();
    ds::SceneObject& colours = scene.createObject("ButtonColors");
    auto& paintSwatches = colours.addComponent<game::UpdateButtonColors>();
    auto& lightSwatches = colours.addComponent<game::UpdateLightButtonColors>();
    for (int car = 0; car < CarTemplates::kCarCount; ++car) {
        game::CarColors paints;
        for (int i = 0; i < CarTemplates::kPaintCount; ++i) paints.carColors.push_back(CarTemplates::paintColor(car, i));
        paintSwatches.ColorsOfCars.push_back(paints);
        game::CarLightColors lights;
        for (int i = 0; i < CarTemplates::kLightCount; ++i) lights.carLightColors.push_back(CarTemplates::lightColor(car, i));
        lightSwatches.lightofCarColor.push_back(lights);
    }

    // --- The car chooser: its controls on the main page, the car itself at the display point ---
    ds::SceneObject& point = scene.createObject("CarPoint");
    art::dressShowroom(scene);
    ds::SceneObject& chooserObject = scene.createObject("GarageManager");
    auto& chooser = chooserObject.addComponent<game::Vehicle_Selection>();
    chooser.vehicles = CarTemplates::refs(engine);
    chooser.point = point;
    // The car prices come from the car files, the one place they are kept.
    if (const CarRoster* roster = RaceContent::of(engine).findCars()) {
        for (const GarageCar& car : roster->garage) chooser.Values.push_back(car.price);
    }
    chooser.mainMenu = mainMenu;
    chooser.selectButtons = *context.selectButtons;

    ds::Text& price = UiKit::label(mainMenu, "vehiclePriceText", "", {640.0f, 160.0f}, {300.0f, 50.0f}, 36);
    UiKit::portrait(price.object(), {360.0f, 300.0f}, {300.0f, 50.0f});
    chooser.vehiclePriceText = price;
    chooser.Lock = UiKit::image(mainMenu, "Lock", MenuSprites::kLock, {640.0f, 360.0f}, {90.0f, 90.0f}).object();
    UiKit::portrait(*chooser.Lock, {360.0f, 640.0f}, {90.0f, 90.0f});
    ds::Button& buy = UiKit::button(mainMenu, "Buy", "BUY", {640.0f, 80.0f});
    UiKit::portrait(buy.object(), {360.0f, 110.0f}, {240.0f, 72.0f});
    call(buy, chooser, &game::Vehicle_Selection::BuyCar);
    MenuBindings::sound(buy, sound, 3);
    chooser.Buy = buy.object();
    ds::Button& customize = UiKit::button(mainMenu, "Customize", "CUSTOMISE", {440.0f, 80.0f});
    UiKit::portrait(customize.object(), {200.0f, 200.0f}, {240.0f, 72.0f});
    chooser.Customize = customize.object();
    ds::Button& race = UiKit::button(mainMenu, "raceButton", "RACE", {840.0f, 80.0f});
    UiKit::portrait(race.object(), {520.0f, 200.0f}, {240.0f, 72.0f});
    chooser.raceButton = race.object();
    race.onClick.bind(chooser, &game::Vehicle_Selection::SelectCar);
    MenuBindings::hide(race, utility, mainMenu);
    MenuBindings::hide(race, utility, *context.selectButtons);
    MenuBindings::show(race, utility, *context.mapPanel);
    MenuBindings::sound(race, sound, 1);
    ds::Button& toShop = UiKit::button(mainMenu, "buyFromShop", "SHOP", {1170.0f, 560.0f}, {180.0f, 64.0f});
    UiKit::portrait(toShop.object(), {620.0f, 1110.0f}, {180.0f, 64.0f});
    call(toShop, chooser, &game::Vehicle_Selection::buyFromShop);

    // The car's arrows stand in from the edge, clear of the gift's column.
    ds::Button& previous = UiKit::iconButton(*context.selectButtons, "PrevCar", "arrow_left", {300.0f, 340.0f}, {90.0f, 90.0f});
    UiKit::portrait(previous.object(), {60.0f, 640.0f}, {90.0f, 90.0f});
    call(previous, chooser, &game::Vehicle_Selection::PrevCar);
    MenuBindings::sound(previous, sound, 4);
    ds::Button& next = UiKit::iconButton(*context.selectButtons, "NextCar", "arrow", {980.0f, 340.0f}, {90.0f, 90.0f});
    UiKit::portrait(next.object(), {660.0f, 640.0f}, {90.0f, 90.0f});
    call(next, chooser, &game::Vehicle_Selection::NextCar);
    MenuBindings::sound(next, sound, 4);

    ds::SceneObject& coinsShort = UiKit::panel(canvas, "Shop", {640.0f, 360.0f}, {560.0f, 300.0f}, kPanelColor);
    UiKit::label(coinsShort, "Message", "Not enough coins for this car", {280.0f, 220.0f}, {520.0f, 50.0f}, 28);
    ds::Button& goShop = UiKit::button(coinsShort, "GoToShop", "SHOP", {160.0f, 80.0f}, {200.0f, 64.0f});
    call(goShop, chooser, &game::Vehicle_Selection::buyFromShop);
    ds::Button& closeShort = UiKit::backKey(UiKit::button(coinsShort, "CloseShop", "CLOSE", {400.0f, 80.0f}, {200.0f, 64.0f}));
    MenuBindings::hide(closeShort, utility, coinsShort);
    chooser.Shop = coinsShort;

    // --- The customisation menu: five tabs, five panels, one buy control ---
    ds::SceneObject& menu = UiKit::panel(canvas, "customizeMenu", {1010.0f, 330.0f}, {500.0f, 560.0f}, kPanelColor);
    // Upright, wider: five thumb-sized tabs across it.
    UiKit::portrait(menu, {360.0f, 340.0f}, {600.0f, 560.0f});
    chooser.customizeMenu = menu;
    auto& tabs = menu.addComponent<game::Customization_UI_Control>();
    tabs.goldSprite = MenuSprites::kGoldTab;
    tabs.blueSprite = MenuSprites::kBlueTab;
    auto& paint = menu.addComponent<game::Color_Selection>();
    auto& texture = menu.addComponent<game::Texture_Selection>();
    auto& rims = menu.addComponent<game::Rims_Selection>();
    auto& spoiler = menu.addComponent<game::Spoiler_Selection>();
    auto& light = menu.addComponent<game::Light_Selection>();
    paint.selectedSprite = texture.selectedSprite = rims.selectedSprite = spoiler.selectedSprite =
        light.selectedSprite = MenuSprites::kMarkerSelected;
    paint.blackImageSprite = texture.blackImageSprite = rims.blackImageSprite = spoiler.blackImageSprite =
        light.blackImageSprite = MenuSprites::kMarkerOther;

    const char* tabNames[] = {"paintButton", "rimsButton", "textureButton", "spoilersButton", "lightsButton"};
    const char* tabCaptions[] = {"PAINT", "RIMS", "BODY", "SPOILER", "LIGHTS"};
    const char* panelNames[] = {"paintsPanel", "rimsPanel", "texturesPanel", "spoilersPanel", "lightsPanel"};
    ds::Button* tabButtons[5] = {};
    ds::SceneObject* panels[5] = {};
    for (int i = 0; i < 5; ++i) {
        tabButtons[i] = &UiKit::button(menu, tabNames[i], tabCaptions[i], {50.0f + 100.0f * static_cast<float>(i), 520.0f},
                                       {94.0f, 56.0f});
        UiKit::portrait(tabButtons[i]->object(), {68.0f + 116.0f * static_cast<float>(i), 520.0f}, {114.0f, 56.0f});
        tabButtons[i]->getComponent<ds::Image>()->sprite = MenuSprites::kGoldTab;
        // The tab sprites carry their own colours.
        tabButtons[i]->getComponent<ds::Image>()->color = {1.0f, 1.0f, 1.0f, 1.0f};
        MenuBindings::sound(*tabButtons[i], sound, 2);
        panels[i] = &UiKit::panel(menu, panelNames[i], {250.0f, 270.0f}, {480.0f, 400.0f}, {0.0f, 0.0f, 0.0f, 0.0f});
        UiKit::portrait(*panels[i], {300.0f, 270.0f}, {480.0f, 400.0f});
    }
    tabs.paintButton = *tabButtons[0];
    tabs.rimsButton = *tabButtons[1];
    tabs.textureButton = *tabButtons[2];
    tabs.spoilersButton = *tabButtons[3];
    tabs.lightsButton = *tabButtons[4];
    tabs.paintsPanel = *panels[0];
    tabs.rimsPanel = *panels[1];
    tabs.texturesPanel = *panels[2];
    tabs.spoilersPanel = *panels[3];
    tabs.lightsPanel = *panels[4];
    call(*tabButtons[0], tabs, &game::Customization_UI_Control::Button_SelectPaint);
    call(*tabButtons[0], paint, &game::Color_Selection::UpdatePaintLocks);
    call(*tabButtons[0], paint, &game::Color_Selection::ChangeSelectedImage);
    call(*tabButtons[1], tabs, &game::Customization_UI_Control::Button_SelectRims);
    call(*tabButtons[1], rims, &game::Rims_Selection::UpdateRimsLocks);
    call(*tabButtons[2], tabs, &game::Customization_UI_Control::Button_SelectTextures);
    call(*tabButtons[2], texture, &game::Texture_Selection::UpdateTextureLocks);
    call(*tabButtons[3], tabs, &game::Customization_UI_Control::Button_SelectSpoilers);
    call(*tabButtons[3], spoiler, &game::Spoiler_Selection::UpdateSpoilerLocks);
    call(*tabButtons[4], tabs, &game::Customization_UI_Control::Button_SelectLights);
    call(*tabButtons[4], light, &game::Light_Selection::UpdateLightsLocks);

    const auto pick = [&sound](auto& panel, auto method) {
        return [&sound, &panel, method](ds::Button& button, int i) {
            button.onClick.bind(panel, method, i);
            MenuBindings::sound(button, sound, 1);
        };
    };
    ItemButtons paints = itemPanel(*panels[0], "Color", CarTemplates::kPaintCount, pick(paint, &game::Color_Selection::SelectColor));
    paint.colorImages = paints.swatches;
    paint.selectedImages = paints.markers;
    shop.colorLocks = paints.locks;
    shop.colorPriceTexts = paints.prices;
    ItemButtons rimButtons = itemPanel(*panels[1], "Rim", CarTemplates::kRimStyleCount, pick(rims, &game::Rims_Selection::SelectRing));
    rims.selectedImages = rimButtons.markers;
    shop.ringLocks = rimButtons.locks;
    shop.ringPriceTexts = rimButtons.prices;
    ItemButtons textures = itemPanel(*panels[2], "Texture", CarTemplates::kTextureCount,
                                     pick(texture, &game::Texture_Selection::SelectTexture));
    texture.selectedImages = textures.markers;
    shop.textureLocks = textures.locks;
    shop.texturePriceTexts = textures.prices;
    ItemButtons spoilers = itemPanel(*panels[3], "Spoiler", CarTemplates::kSpoilerCount,
                                     pick(spoiler, &game::Spoiler_Selection::SelectSpoiler));
    spoiler.selectedImages = spoilers.markers;
    shop.spoilerLocks = spoilers.locks;
    shop.spoilerPriceTexts = spoilers.prices;
    ItemButtons lights = itemPanel(*panels[4], "Light", CarTemplates::kLightCount, pick(light, &game::Light_Selection::SelectLight));
    light.lightImages = lights.swatches;
    light.selectedImages = lights.markers;
    shop.lightsLocks = lights.locks;
    shop.lightsPriceTexts = lights.prices;

    ds::Button& buyItem = UiKit::button(menu, "buyButton", "BUY", {130.0f, 40.0f}, {200.0f, 60.0f});
    UiKit::portrait(buyItem.object(), {160.0f, 40.0f}, {200.0f, 60.0f});
    call(buyItem, shop, &game::Car_Shop::BuyItem);
    MenuBindings::sound(buyItem, sound, 3);
    shop.buyButton = buyItem.object();
    ds::Button& back = UiKit::backKey(UiKit::button(menu, "Button_BackClicked", "BACK", {370.0f, 40.0f}, {200.0f, 60.0f}));
    UiKit::portrait(back.object(), {440.0f, 40.0f}, {200.0f, 60.0f});
    call(back, texture, &game::Texture_Selection::ButtonIfNotBuy);
    call(back, tabs, &game::Customization_UI_Control::Button_BackClicked);
    back.onClick.addListener([shopRef = ds::Ref<game::Car_Shop>(shop)] {
        if (game::Car_Shop* s = shopRef.get()) s->ShowBuyButton(false);
    });
    MenuBindings::hide(back, utility, menu);
    MenuBindings::show(back, utility, mainMenu);
    MenuBindings::show(back, utility, *context.selectButtons);

    // Opening: the owned check is the chooser's; the rest refreshes the panels for the car shown.
    call(customize, chooser, &game::Vehicle_Selection::OpenCustomizeMenu);
    customize.onClick.addListener([chooserRef = ds::Ref<game::Vehicle_Selection>(chooser),
                                   shortRef = ds::Ref<ds::SceneObject>(coinsShort)] {
        if (chooserRef && shortRef) chooserRef->GoToCustomize(*shortRef);
    });
    call(customize, tabs, &game::Customization_UI_Control::Button_SelectPaint);
    call(customize, paint, &game::Color_Selection::UpdatePaintLocks);
    call(customize, paint, &game::Color_Selection::ChangeSelectedImage);
    call(customize, texture, &game::Texture_Selection::UpdateTextureLocks);
    call(customize, rims, &game::Rims_Selection::UpdateRimsLocks);
    call(customize, spoiler, &game::Spoiler_Selection::UpdateSpoilerLocks);
    call(customize, light, &game::Light_Selection::UpdateLightsLocks);
    MenuBindings::sound(customize, sound, 2);

    ds::SceneObject& loading = UiKit::panel(canvas, "Loading", {640.0f, 360.0f}, {1280.0f, 720.0f}, {0.0f, 0.0f, 0.0f, 0.9f});
    loading.addComponent<MapPageColour>();
    UiKit::label(loading, "LoadingText", "Loading...", {640.0f, 360.0f}, {400.0f, 60.0f}, 36);
    chooser.Loading = loading;

    // --- Cameras: one real camera, glided between stations by the garage camera and, at rest,
    // orbited by the mouse rig (on the camera) or the touch rig (its parent), whichever the player
    // used last. The touch rig was started first, so its pinch limits come from the main station.
    ds::SceneObject& look = scene.createObject("CameraTarget");
    look.transform().setPosition(kCameraLook);
    ds::SceneObject& rig = scene.createObject("TouchRig");
    rig.transform().setPosition(kCameraLook);
    ds::SceneObject& cameraObject = scene.createObject("GarageCamera", &rig);
    cameraObject.transform().setPosition(kCameraStations[0]);
    cameraObject.transform().lookAt(kCameraLook);
    cameraObject.addComponent<ds::Camera>();  // the showroom is seen through it
    // The whole car across a portrait screen too, and beside the customisation menu, not under it.
    cameraObject.addComponent<game::GarageLens>().panel = menu;

    auto& handOver = scene.createObject("GarageOrbit").addComponent<game::GarageOrbit>();
    auto& touch = rig.addComponent<game::TouchCam>();
    touch.CameraRig = rig;
    touch.Camera = cameraObject;
    touch.Senstivity = 1.0f;
    touch.ScrollSentivity = 1.0f;
    auto& mouse = cameraObject.addComponent<game::CameraRotate>();
    mouse.targetObject = look;
    // The wheel keeps the camera outside the car and inside the showroom, as the pinch does.
    const float rest = glm::distance(kCameraStations[0], kCameraLook);
    mouse.minDistance = game::TouchCam::kPinchNear * rest;
    mouse.maxDistance = game::TouchCam::kPinchFar * rest;
    mouse.averageDistance = rest;
    handOver.mouseRig = mouse;
    handOver.touchRig = touch;

    auto& glide = cameraObject.addComponent<game::Garage_Camera>();
    glide.OrbitCam = handOver;
    glide.target = look;
    glide.mainCam = cameraObject;
    glide.smoothTime = 4.0f;  // about a second and a half from one station to the next
    for (std::size_t i = 0; i < kCameraStations.size(); ++i) {
        ds::SceneObject& station = scene.createObject("CamPoint" + std::to_string(i));
        station.transform().setPosition(kCameraStations[i]);
        glide.points.emplace_back(station);
    }

    // Each page frames what it changes: the whole car for the main page, paint and body, the
    // wheels for rims, the front for lights, the back for spoilers.
    const std::int32_t tabStations[] = {kWholeCar, kWheels, kWholeCar, kBack, kFront};
    for (int i = 0; i < 5; ++i) tabButtons[i]->onClick.bind(glide, &game::Garage_Camera::SwitchTarget, tabStations[i]);
    customize.onClick.bind(glide, &game::Garage_Camera::SwitchTarget, kWholeCar);
    back.onClick.bind(glide, &game::Garage_Camera::SwitchTarget, kWholeCar);
}

}  // namespace scenes
