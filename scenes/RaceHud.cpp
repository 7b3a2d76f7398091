/*
 * Builds the race screen under the canvas and wires it to the race manager, which reaches the
 * parts through references stored in its fields. Positions are relative to the parent's lower-left
 * corner, laid out for a 1280 by 720 screen, and UiKit::portrait gives many parts a second place
 * for an upright one. Input leaves by two paths: held controls carry an input action, while boost,
 * respawn and pause call manager methods through onClick. The objective groups, the lap holder and
 * the control panel are left inactive, and the end of the countdown calls the manager's
 * EnableControlPanel.
 */
#include "scenes/RaceSceneParts.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/render/RenderImage.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonShortcut.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RenderImageFit.h"
#include "platform/ui/SteeringWheel.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiPulse.h"
#include "platform/vehicle/FollowCamera.h"
#include "platform/widgets/CountdownDisplay.h"
#include "platform/widgets/FloatingText.h"
#include "race/GameManager.h"
#include "scenes/GameSounds.h"
#include "scenes/MapSettings.h"
#include "scenes/SceneStyle.h"
#include "scenes/UiKit.h"
#include "track/Speedometer.h"

namespace scenes::detail {

// The manager and miniMapImage must outlive the screen: the clicks and the countdown call back
// into the manager, and the minimap view keeps the image's address. Call it once per manager,
// since a second call would overwrite the stored references and leave the first screen's parts
// undriven.
RaceHud buildRaceHud(ds::SceneObject& canvas, game::GameManager& manager, ds::FollowCamera& follow,
                     const MapSettings& settings, ds::RenderImage& miniMapImage, const ClickSound& clickSound) {
    // --- Race screen ---
    ds::SceneObject& hud = group(canvas, "RaceScreen", {640.0f, 360.0f}, {1280.0f, 720.0f});
    manager.raceHud = hud;
    auto& gauge = hud.addComponent<game::Speedometer>();
    gauge.vehicleCameraController = follow;
    gauge.topSpeed = settings.speedometerTopSpeed;
    gauge.maintainSpeed = settings.maintainSpeed;
    // The gauge: a dial whose scale runs over the top from the needle's angle at 0 to its angle at
    // top speed; the needle turns about its base at the dial's centre; the speed reads in the gap below.
    // The dial sits bottom-left above the steering controls, clear of the car; needle and speed
    // are parts of it.
    ds::Image& dial = UiKit::image(hud, "SpeedDial", "dial", {180.0f, 310.0f}, {170.0f, 170.0f});
    UiKit::portrait(dial.object(), {160.0f, 340.0f}, {170.0f, 170.0f});
    ds::SceneObject& needle = group(dial.object(), "SpeedNeedle", {85.0f, 85.0f}, {16.0f, 82.0f});
    // The pivot lies 10/128 of the way up the needle, about 6.4 pixels above the lower edge of its
    // 82. The position {85, 85} is half of the 170-pixel dial, so changing the dial's size means
    // moving the needle too.
    needle.getComponent<ds::RectTransform>()->pivot = {0.5f, 10.0f / 128.0f};
    auto& needleImage = needle.addComponent<ds::Image>();
    needleImage.sprite = "needle";
    needleImage.raycastTarget = false;
    gauge.arrow = needle;
    gauge.speedLabel = UiKit::label(dial.object(), "SpeedLabel", "0 km/h", {85.0f, 24.0f}, {130.0f, 30.0f}, 20);
    manager.speedometer = gauge;
    ds::Text& distance = UiKit::label(hud, "Distance", "0.00 km", {640.0f, 645.0f}, {240.0f, 36.0f}, 24);
    UiKit::portrait(distance.object(), {540.0f, 1100.0f}, {240.0f, 36.0f});
    {
        ds::SceneObject& frame = UiKit::panel(hud, "MiniMapFrame", {1160.0f, 455.0f}, {180.0f, 180.0f}, kPanelColor);
        UiKit::portrait(frame, {610.0f, 900.0f}, {180.0f, 180.0f});
        frame.getComponent<ds::Image>()->raycastTarget = false;
        // The view is 172 pixels wide in a frame of 180, which leaves a border of 4 on each side.
        // Its own panel colour has alpha 0, so only the RawImage added below is seen.
        ds::SceneObject& mapView = UiKit::panel(frame, "MiniMap", {90.0f, 90.0f}, {172.0f, 172.0f}, {1.0f, 1.0f, 1.0f, 0.0f});
        mapView.getComponent<ds::Image>()->raycastTarget = false;
        auto& shown = mapView.addComponent<ds::RawImage>();
        shown.texture.target = &miniMapImage;
        shown.raycastTarget = false;
        // The map camera draws only the pixels the screen shows (at 720p, under half of 256²).
        mapView.addComponent<ds::RenderImageFit>();
    }

    // Right of the pause button, so neither covers the other.
    ds::SceneObject& objectives = group(hud, "Objectives", {330.0f, 540.0f}, {400.0f, 220.0f});
    UiKit::portrait(objectives, {230.0f, 1060.0f}, {400.0f, 220.0f});
    // Pointers to the manager's fields in level order, so that one loop can create a group and
    // store it. Index 0 makes "level_1Objectives" and fills manager.level_1Objectives; reordering
    // the list would tie a group to the wrong level.
    std::array<ds::Ref<ds::SceneObject>*, 7> groups = {&manager.level_1Objectives, &manager.level_2Objectives,
                                                       &manager.level_3Objectives, &manager.level_4Objectives,
                                                       &manager.level_5Objectives, &manager.level_6Objectives,
                                                       &manager.level_7Objectives};
    std::array<ds::SceneObject*, 7> groupObjects{};
    for (std::size_t i = 0; i < groups.size(); ++i) {
        groupObjects[i] = &group(objectives, "level_" + std::to_string(i + 1) + "Objectives", {200.0f, 110.0f}, {400.0f, 220.0f});
        *groups[i] = *groupObjects[i];
    }
    // The groups share one rectangle, so their labels are kept apart by height: 180 and 140 for
    // the first, then 100, 60, 20 and -20 for the second, third, fifth and sixth. Those can be
    // shown together without text over text. The seventh uses 180 and 140 again, so it collides
    // with the first if both are shown.
    manager.cpuBestTimeText = UiKit::label(*groupObjects[0], "CpuBestTime", "", {200.0f, 180.0f}, {400.0f, 40.0f}, 24);
    manager.bestTimeText = UiKit::label(*groupObjects[0], "BestTime", "00:00", {200.0f, 140.0f}, {400.0f, 40.0f}, 28);
    ds::Text& trial = UiKit::label(*groupObjects[1], "TimeTrail", "00:00", {200.0f, 100.0f}, {400.0f, 40.0f}, 32);
    // The alarm and the pulse sit on the timer label's own object, so whoever holds timeTrailText
    // can reach both. They start disabled, which keeps the timer silent and still until something
    // enables them.
    auto& alarm = trial.object().addComponent<ds::AudioSource>();
    alarm.clip = GameSounds::clip(canvas.scene().engine(), GameSounds::kTimeAlarm);
    alarm.loop = true;
    alarm.setEnabled(false);
    trial.object().addComponent<ds::UiPulse>().setEnabled(false);
    manager.timeTrailText = trial;
    manager.timeUpImage = UiKit::image(*groupObjects[1], "TimeUp", "timeup", {200.0f, 100.0f}, {200.0f, 60.0f});
    // The caption is a child of the image, so switching the image's object on or off takes the
    // words with it. Its centre {100, 30} is half of the image's 200 by 60.
    UiKit::label(manager.timeUpImage->object(), "Caption", "TIME UP", {100.0f, 30.0f}, {200.0f, 60.0f}, 30);
    manager.timeUpImage->object().setActive(false);
    manager.ObstacleCountText = UiKit::label(*groupObjects[2], "ObstacleCount", "0 / 0", {200.0f, 60.0f}, {400.0f, 40.0f}, 28);
    manager.destroyCountText = UiKit::label(*groupObjects[4], "DestroyCount", "0 / 0", {200.0f, 20.0f}, {400.0f, 40.0f}, 28);
    manager.topSpeedValueText = UiKit::label(*groupObjects[5], "TopSpeed", "", {200.0f, -20.0f}, {400.0f, 40.0f}, 28);
    manager.totalCarsText = UiKit::label(*groupObjects[6], "TotalCars", "", {80.0f, 180.0f}, {160.0f, 40.0f}, 28);
    manager.finishTimerText = UiKit::label(*groupObjects[6], "FinishTimer", "00:00", {260.0f, 180.0f}, {200.0f, 40.0f}, 28);
    // The lap count has a holder of its own so that it can stay hidden while the rest of the
    // seventh group shows. The scene builder gives this holder to the manager only on map index 2,
    // for track indices 2 and 5 with a lap line.
    ds::SceneObject& lapHolder = group(*groupObjects[6], "LapHolder", {200.0f, 140.0f}, {400.0f, 40.0f});
    manager.lapCountText = UiKit::label(lapHolder, "LapCount", "0", {200.0f, 20.0f}, {400.0f, 40.0f}, 28);
    lapHolder.setActive(false);
    for (ds::SceneObject* g : groupObjects) g->setActive(false);

    // Driving controls, shown when the race starts. The held ones feed the same input actions
    // as the keys and the pad; the rest answer their shortcut keys through the UI.
    ds::SceneObject& controls = group(hud, "ControlPanel", {640.0f, 360.0f}, {1280.0f, 720.0f});
    manager.enableControlPanel = controls;
    // Thumb-sized controls in the bottom corners: steering left, pedals right; boost and respawn
    // above the pedals, the pause in the top-left corner. Icons, not words.
    const auto holdButton = [](ds::SceneObject& parent, std::string name, std::string icon, ds::Vec2 centre,
                               ds::Vec2 size, ds::Vec2 upright, ds::InputAction action) {
        ds::Image& shape = UiKit::image(parent, std::move(name), "button", centre, size, kButtonColor);
        // Lets the plate fill its whole rectangle, so a control that isn't square, such as the 130
        // by 150 throttle, is covered to its edges.
        shape.preserveAspect = false;
        // The plate takes the thumb: without it no touch would reach the control.
        shape.raycastTarget = true;
        UiKit::portrait(shape.object(), upright, size);
        // The icon is a square of 0.62 of the shorter side, so it fits whichever way the plate is
        // longer: 130 by 150 gives 80.6, and 140 by 140 gives 86.8.
        const float side = std::min(size.x, size.y) * 0.62f;
        UiKit::image(shape.object(), "Icon", std::move(icon), size * 0.5f, {side, side});
        shape.object().addComponent<ds::HoldButton>().action = action;
        shape.object().getComponent<ds::RectTransform>()->minimumMillimetres = kThumbMillimetres;
    };
    const auto thumbSized = [](ds::SceneObject& control) {
        control.getComponent<ds::RectTransform>()->minimumMillimetres = kThumbMillimetres;
    };
    const auto shortcut = [](ds::Button& button, ds::InputAction action, bool back = false) {
        // These buttons answer to their action instead of being reached by moving the focus. Only
        // the pause button passes back as true.
        button.navigable = false;
        auto& keys = button.object().addComponent<ds::ButtonShortcut>();
        keys.action = action;
        keys.back = back;
    };
    ds::SceneObject& lrButtons = group(controls, "LRButtons", {190.0f, 95.0f}, {340.0f, 150.0f});
    UiKit::portrait(lrButtons, {170.0f, 105.0f}, {320.0f, 150.0f});
    holdButton(lrButtons, "Left", "arrow_left", {75.0f, 75.0f}, {140.0f, 140.0f}, {75.0f, 75.0f}, ds::InputAction::SteerLeft);
    holdButton(lrButtons, "Right", "arrow", {265.0f, 75.0f}, {140.0f, 140.0f}, {245.0f, 75.0f}, ds::InputAction::SteerRight);
    manager.LRButtonsGO = lrButtons;
    // The wheel lies over the same corner as the arrows: it spans x 60 to 280, they span 20 to
    // 360. Both go to the manager, and neither is hidden here.
    ds::SceneObject& wheel = group(controls, "SteerWheel", {170.0f, 120.0f}, {220.0f, 220.0f});
    UiKit::portrait(wheel, {150.0f, 130.0f}, {220.0f, 220.0f});
    UiKit::image(wheel, "Wheel", "wheel", {110.0f, 110.0f}, {200.0f, 200.0f}).object().addComponent<ds::SteeringWheel>();
    manager.steerWheelGO = wheel;
    holdButton(controls, "BrakeButton", "pedal_brake", {1030.0f, 90.0f}, {140.0f, 140.0f}, {480.0f, 100.0f},
               ds::InputAction::Brake);
    holdButton(controls, "ThrottleButton", "pedal_gas", {1195.0f, 95.0f}, {130.0f, 150.0f}, {635.0f, 105.0f},
               ds::InputAction::Throttle);
    // The boost's plate is its gauge, filling as boost is gathered; a dark well behind it shows
    // the empty gauge as a control too.
    ds::SceneObject& well = UiKit::panel(controls, "BoostWell", {1195.0f, 255.0f}, {130.0f, 110.0f}, kPanelColor);
    // The well shares the button's rectangle in both layouts and must not take its touches. Move
    // or resize the two together.
    well.getComponent<ds::Image>()->raycastTarget = false;
    UiKit::portrait(well, {635.0f, 270.0f}, {130.0f, 110.0f});
    // The well needs the same minimum size as the button; otherwise the button could outgrow it on
    // a small screen and the empty gauge would no longer line up.
    thumbSized(well);
    ds::Button& boost = clickSound(UiKit::iconButton(controls, "BoostButton", "boost", {1195.0f, 255.0f}, {130.0f, 110.0f}), 2);
    UiKit::portrait(boost.object(), {635.0f, 270.0f}, {130.0f, 110.0f});
    thumbSized(boost.object());
    // The gauge is the button's own image, not a child, so the manager changes the visible plate
    // through boosterImage. It starts at 0, leaving just the well and the icon to see.
    ds::Image& boostGauge = *boost.object().getComponent<ds::Image>();
    boostGauge.imageType = ds::ImageType::Filled;
    boostGauge.fillMethod = ds::FillMethod::Vertical;
    boostGauge.setFillAmount(0.0f);
    // clickSound has already bound the sound to this click; this adds the action itself. The
    // shortcut below is attached to the same button, so key and touch share these handlers.
    boost.onClick.bind(manager, &game::GameManager::Button_BoosterClicked);
    shortcut(boost, ds::InputAction::Boost);
    manager.boosterImage = boostGauge;
    ds::Button& respawn = clickSound(UiKit::iconButton(controls, "RespawnButton", "respawn", {1030.0f, 245.0f}, {110.0f, 90.0f}), 3);
    UiKit::portrait(respawn.object(), {480.0f, 260.0f}, {110.0f, 90.0f});
    thumbSized(respawn.object());
    respawn.onClick.bind(manager, &game::GameManager::Button_OnReSpawnClicked);
    shortcut(respawn, ds::InputAction::Respawn);
    ds::Button& pauseButton = clickSound(UiKit::iconButton(controls, "PauseButton", "pause", {60.0f, 660.0f}, {80.0f, 80.0f}), 0);
    UiKit::portrait(pauseButton.object(), {60.0f, 1220.0f}, {80.0f, 80.0f});
    thumbSized(pauseButton.object());
    pauseButton.onClick.bind(manager, &game::GameManager::Button_Pause_Game);
    shortcut(pauseButton, ds::InputAction::Pause, true);
    // Hidden as a whole, so the controls inside need no state of their own before the start.
    controls.setActive(false);

    ds::SceneObject& floating = group(hud, "FloatingText", {640.0f, 460.0f}, {600.0f, 80.0f});
    UiKit::portrait(floating, {360.0f, 800.0f}, {600.0f, 80.0f});
    floating.addComponent<ds::FloatingText>();

    // The countdown, started by the pop-up's close button; its end starts the race.
    ds::Text& countLabel = UiKit::label(hud, "Countdown", "", {640.0f, 400.0f}, {400.0f, 160.0f}, 120);
    UiKit::portrait(countLabel.object(), {360.0f, 700.0f}, {400.0f, 160.0f});
    // The component sits on the canvas, not on the race screen, so deactivating hud does not
    // deactivate the object that runs the countdown. Only its label belongs to hud.
    auto& countdown = canvas.addComponent<ds::CountdownDisplay>();
    countdown.label = countLabel;
    countdown.onFinished.bind(manager, &game::GameManager::EnableControlPanel);
    manager.countsRoot = countdown;
    // The values fill RaceHud by position. Three of them are scene objects, so swapping two could
    // compile and still hand the scene builder the wrong one.
    return {hud, distance, lapHolder, controls, pauseButton};
}

}  // namespace scenes::detail
