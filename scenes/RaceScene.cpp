#include "scenes/SceneBuilders.h"

#include <array>
#include <string>

#include "garage/CoinsManager.h"
#include "platform/prefs/PrefStore.h"
#include "save/SavedKeys.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/PostProcessProfile.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/RenderImage.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonShortcut.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/SteeringWheel.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiNavigation.h"
#include "platform/ui/UiPulse.h"
#include "platform/ui/UiRowStack.h"
#include "platform/vehicle/FollowCamera.h"
#include "platform/widgets/CountdownDisplay.h"
#include "platform/widgets/FloatingText.h"
#include "effects/CarBlurMask.h"
#include "effects/FastMotionBlur.h"
#include "frontend/MotionBlurTuto.h"
#include "race/GameManager.h"
#include "race/LevelFail_Objective.h"
#include "race/Level_Objective_AI.h"
#include "race/Level_Objective_Rewards.h"
#include "race/Track_Controller.h"
#include "scenes/GameSounds.h"
#include "scenes/MenuParts.h"
#include "scenes/RaceCarTemplates.h"
#include "scenes/RaceContent.h"
#include "scenes/SceneStyle.h"
#include "scenes/TrackBuilder.h"
#include "scenes/UiKit.h"
#include "scenes/art/TrackArt.h"
#include "services/Ads_Manager.h"
#include "track/CarFinishLine.h"
#include "track/InGameAudioManager.h"
#include "track/InGameSoundManager.h"
#include "track/MiniMapTarget.h"
#include "track/Speedometer.h"

namespace scenes {

namespace {

constexpr std::array<const char*, 3> kTitles = {"Forest", "Desert", "Snow"};

/// The objective pop-up texts of each track slot, by map (the menu's labels).
constexpr std::array<std::array<const char*, 6>, 3> kLevelLabels = {{
    {"BEST TIME", "TIME TRIAL", "1 vs 1", "OBSTACLES", "DESTROY", "1 vs 2"},
    {"1 vs 2", "TIME TRIAL", "1 vs 2", "OBSTACLES", "DESTROY", "1 vs 3"},
    {"BEST TIME", "TIME TRIAL", "1 vs 3", "OBSTACLES", "DESTROY", "1 vs 3"},
}};

ds::SceneObject& group(ds::SceneObject& parent, std::string name, ds::Vec2 centre, ds::Vec2 size) {
    return UiKit::group(parent, std::move(name), centre, size);
}

// The end screens' result rows share one table layout (row-local x, reference pixels):
// name | value | pass or fail mark | coins | credits.
constexpr float kRowWidth = 900.0f;
constexpr float kRowHeight = 52.0f;
constexpr float kRowMiddle = kRowHeight * 0.5f;
// Large enough to read on an upright phone, where the end screens are drawn at two thirds.
constexpr int kRowFont = 30;
constexpr ds::Color kRowBackground{1.0f, 1.0f, 1.0f, 0.05f};

ds::Text& rowLabel(ds::SceneObject& row, std::string name, float left, float width, ds::TextAlignment alignment) {
    ds::Text& label = UiKit::label(row, std::move(name), "-", {left + width * 0.5f, kRowMiddle}, {width, kRowHeight - 6.0f}, kRowFont);
    label.alignment = alignment;
    return label;
}

ds::SceneObject& resultRow(ds::Scene& scene, const char* name) {
    ds::SceneObject& row = scene.createObject(name);
    row.addComponent<ds::RectTransform>().sizeDelta = {kRowWidth, kRowHeight};
    auto& background = row.addComponent<ds::Image>();
    background.sprite = "panel";
    background.imageType = ds::ImageType::Sliced;
    background.color = kRowBackground;
    background.raycastTarget = false;
    return row;
}

/// The coins and credits columns: each an icon and the amount beside it.
void amountColumns(ds::SceneObject& row, ds::Ref<ds::Text>& coins, ds::Ref<ds::Text>& credits) {
    const ds::TextAlignment left = ds::TextAlignment::MiddleLeft;
    UiKit::image(row, "CoinIcon", "coin", {676.0f, kRowMiddle}, {34.0f, 34.0f});
    coins = rowLabel(row, "Coins", 698.0f, 92.0f, left);
    UiKit::image(row, "CreditIcon", "credit", {806.0f, kRowMiddle}, {34.0f, 34.0f});
    credits = rowLabel(row, "Credits", 828.0f, 70.0f, left);
}

void registerRowTemplates(ds::Engine& engine) {
    const ds::TextAlignment left = ds::TextAlignment::MiddleLeft;
    const ds::TextAlignment centre = ds::TextAlignment::MiddleCenter;
    engine.templates().add("ObjectiveResultRow", [=](ds::Scene& scene) -> ds::SceneObject& {
        ds::SceneObject& row = resultRow(scene, "ObjectiveResultRow");
        auto& rewards = row.addComponent<game::Level_Objective_Rewards>();
        rewards.levelObjectText = rowLabel(row, "Name", 20.0f, 330.0f, left);
        rewards.levelObjectivePlayerValue = rowLabel(row, "Value", 360.0f, 220.0f, centre);
        amountColumns(row, rewards.coinRewardText, rewards.creditRewardText);
        return row;
    });
    engine.templates().add("RaceResultRow", [=](ds::Scene& scene) -> ds::SceneObject& {
        ds::SceneObject& row = resultRow(scene, "RaceResultRow");
        auto& result = row.addComponent<game::Level_Objective_AI>();
        result.position = rowLabel(row, "Position", 12.0f, 56.0f, centre);
        result.playerName = rowLabel(row, "PlayerName", 76.0f, 274.0f, left);
        result.timerText = rowLabel(row, "Time", 360.0f, 220.0f, centre);
        amountColumns(row, result.coinRewardText, result.creditRewardText);
        return row;
    });
    engine.templates().add("FailResultRow", [=](ds::Scene& scene) -> ds::SceneObject& {
        ds::SceneObject& row = resultRow(scene, "FailResultRow");
        auto& fail = row.addComponent<game::LevelFail_Objective>();
        fail.levelFailObjectText = rowLabel(row, "Name", 20.0f, 330.0f, left);
        fail.levelFailObjectivePlayerValue = rowLabel(row, "Value", 360.0f, 220.0f, centre);
        fail.checkMarkImage = UiKit::image(row, "Mark", "", {610.0f, kRowMiddle}, {42.0f, 42.0f});
        return row;
    });
}

/// The holder the race manager puts result rows under: a table stacked from its top.
ds::SceneObject& rowHolder(ds::SceneObject& screen) {
    ds::SceneObject& holder = screen.scene().createObject("Rows", &screen);
    auto& rect = holder.addComponent<ds::RectTransform>();
    rect.anchorMin = rect.anchorMax = {0.0f, 0.0f};
    rect.anchoredPosition = {500.0f, 300.0f};
    rect.sizeDelta = {kRowWidth, 400.0f};
    holder.addComponent<ds::UiRowStack>().spacing = 6.0f;
    return holder;
}

struct SkyMaterials {
    ds::MaterialRef day;
    ds::MaterialRef night;
};

SkyMaterials registerSkyMaterials(const ds::Vec3& dayTint) {
    ds::Material& day = ds::renderAssets().addMaterial(ds::Material("SkyDay", "Skybox"));
    day.setVector(ds::Shader::propertyToID("_Tint"), {dayTint.x, dayTint.y, dayTint.z, 1.0f});
    ds::Material& night = ds::renderAssets().addMaterial(ds::Material("SkyNight", "Skybox"));
    night.setVector(ds::Shader::propertyToID("_Tint"), {0.05f, 0.07f, 0.16f, 1.0f});
    night.setFloat("_Stars", 1.0f);
    return {ds::MaterialRef{&day}, ds::MaterialRef{&night}};
}

struct BlurProfiles {
    ds::PostProcessProfileRef off;
    ds::PostProcessProfileRef on;
};

BlurProfiles registerBlurProfiles() {
    ds::PostProcessProfile off("MotionBlurOff");
    ds::PostProcessProfile on("MotionBlurOn");
    on.motionBlur = true;
    on.motionBlurShutterAngle = 180.0f;
    on.motionBlurSampleCount = 8;
    return {ds::PostProcessProfileRef{&ds::PostProcessProfile::add(std::move(off))},
            ds::PostProcessProfileRef{&ds::PostProcessProfile::add(std::move(on))}};
}

/// The boost's blur: its material (two passes) and how strong it is.
constexpr float kBoostBlurDistance = 0.3f;  // the shader blurs over 0.7 of the frame's motion
ds::MaterialRef registerBoostBlurMaterial() {
    return ds::MaterialRef{&ds::renderAssets().addMaterial(ds::Material("MotionBlur", "Hidden/FastMotionBlur", 2))};
}

/// The minimap: a camera high over the player's car looking straight down, drawn into an image
/// that the race screen shows.
constexpr int kMiniMapPixels = 256;
constexpr float kMiniMapHeight = 120.0f;    // metres above the ground; MiniMapTarget keeps it
constexpr float kMiniMapHalfView = 45.0f;   // metres from the car to the image's top edge

struct Screens {
    ds::SceneObject* complete = nullptr;
    ds::SceneObject* failed = nullptr;
};

}  // namespace

void buildRaceScene(ds::Scene& scene, int mapIndex) {
    ds::Engine& engine = scene.engine();
    const std::size_t map = static_cast<std::size_t>(mapIndex >= 0 && mapIndex < 3 ? mapIndex : 0);
    ds::SceneObject& canvas = UiKit::canvas(scene, "Canvas");
    ds::Text& mapName = UiKit::label(canvas, "MapName", kTitles[map], {640.0f, 690.0f}, {300.0f, 40.0f}, 26);
    UiKit::portrait(mapName.object(), {540.0f, 1140.0f}, {300.0f, 36.0f});
    game::CoinsManager& wallet = addWallet(scene, canvas);

    const RaceContent* content = RaceContent::shared();
    if (content == nullptr) {
        UiKit::label(canvas, "Unavailable", "This race could not be loaded", {640.0f, 360.0f}, {900.0f, 60.0f}, 32);
        return;
    }
    const MapSettings& settings = content->map(static_cast<int>(map));
    registerRowTemplates(engine);
    const std::vector<ds::TemplateRef> cars = RaceCarTemplates::registerAll(engine, settings.road.grip);

    scene.createObject("AdsManager").addComponent<game::Ads_Manager>();
    ds::SceneObject& countdownAudio = scene.createObject("InGameAudioManager");
    auto& countdownSource = countdownAudio.addComponent<ds::AudioSource>();
    countdownSource.playOnAwake = false;
    countdownSource.clip = GameSounds::clip(GameSounds::kCountdown);
    // The manager plays it as the scene starts, under the objective pop-up: that pass stays
    // silent, and the pop-up's close button replays it in step with the countdown.
    countdownSource.mute = true;
    auto& countdownSound = countdownAudio.addComponent<game::InGameAudioManager>();
    ds::SceneObject& sounds = scene.createObject("InGameSoundManager");
    sounds.addComponent<ds::AudioSource>().playOnAwake = false;
    auto& buttonSounds = sounds.addComponent<game::InGameSoundManager>();
    buttonSounds.pauseButtonClip = GameSounds::clip(GameSounds::kPause);
    buttonSounds.buttonUIClip = GameSounds::clip(GameSounds::kButton);
    buttonSounds.boosterUIClip = GameSounds::clip(GameSounds::kBooster);
    buttonSounds.reSpawnClip = GameSounds::clip(GameSounds::kRespawn);
    // The in-race buttons' sounds: 0 pause, 1 any other button, 2 boost, 3 respawn.
    const auto clickSound = [&buttonSounds](ds::Button& button, std::int32_t id = 1) -> ds::Button& {
        button.onClick.bind(buttonSounds, &game::InGameSoundManager::PlayUIAudio, id);
        return button;
    };

    // The race camera, with the boost's motion blur switched off until a boost burns.
    ds::SceneObject& cameraObject = scene.createObject("RaceCamera");
    cameraObject.setTag("MainCamera");
    cameraObject.addComponent<ds::Camera>();
    cameraObject.addComponent<ds::AudioListener>();
    auto& follow = cameraObject.addComponent<ds::FollowCamera>();
    auto& boostBlur = cameraObject.addComponent<game::FastMotionBlur>();
    boostBlur.motionBlurMaterial = registerBoostBlurMaterial();
    boostBlur.Distance = kBoostBlurDistance;
    // The car stays sharp under both blurs: the mask keeps them off its part of the screen.
    cameraObject.addComponent<game::CarBlurMask>();
    boostBlur.mask = ds::Texture2DRef{&game::CarBlurMask::texture()};
    boostBlur.setEnabled(false);
    // The player's motion-blur choice, applied through the volume's profile.
    const BlurProfiles blur = registerBlurProfiles();
    auto& volume = cameraObject.addComponent<ds::PostProcessVolume>();
    volume.profile = blur.off;

    // Sky, fog and the sun: the map's own; the race manager turns the forest to night on some tracks.
    const MapSettings::Look& look = settings.look;
    const SkyMaterials skies = registerSkyMaterials(look.sky);
    ds::RenderSettings& sky = scene.service<ds::RenderSettings>();
    sky.skybox = skies.day;
    sky.fog = true;
    sky.fogColor = ds::Color{look.fog.x, look.fog.y, look.fog.z, 1.0f};
    sky.fogDensity = look.fogDensity;
    sky.ambientIntensity = look.ambient;
    sky.reflectionIntensity = 1.0f;
    ds::SceneObject& sunObject = scene.createObject("Sun");
    sunObject.transform().setRotation(ds::quatFromEulerDegrees({50.0f, -30.0f, 0.0f}));
    auto& sun = sunObject.addComponent<ds::Light>();
    sun.lightType = ds::LightType::Directional;
    sun.color = ds::Color{look.sun.x, look.sun.y, look.sun.z, 1.0f};
    sun.intensity = look.sunIntensity;
    sun.shadows = true;
    ds::RenderImage& miniMapImage = ds::RenderImage::add("MiniMap", kMiniMapPixels, kMiniMapPixels);
    {
        ds::SceneObject& miniMap = scene.createObject("MiniMapTarget");
        miniMap.transform().setPosition({0.0f, kMiniMapHeight, 0.0f});
        miniMap.transform().setEulerAngles({90.0f, 0.0f, 0.0f});
        miniMap.addComponent<game::MiniMapTarget>();
        auto& miniMapCamera = miniMap.addComponent<ds::Camera>();
        miniMapCamera.orthographic = true;
        miniMapCamera.orthographicSize = kMiniMapHalfView;
        miniMapCamera.nearClipPlane = 1.0f;
        miniMapCamera.farClipPlane = kMiniMapHeight + 60.0f;
        miniMapCamera.targetTexture.target = &miniMapImage;
        miniMapCamera.depth = -1.0f;  // before the screen's cameras, so the race screen shows this frame's image
    }

    ds::SceneObject& managerObject = scene.createObject("GameManager");
    auto& manager = managerObject.addComponent<game::GameManager>();
    manager.directionLight = sun;
    manager.dayLightskyBox = skies.day;
    manager.nightSkyBox = skies.night;
    manager.vehicleCameraController = follow;
    manager.carPrefabs = cars;
    manager.coinManager = wallet;
    const MapSettings::Objectives& o = settings.objectives;
    manager.CPU_bestTime = o.CPU_bestTime;
    manager.CPU_bestTime2 = o.CPU_bestTime2;
    manager.CPU_bestTime3 = o.CPU_bestTime3;
    manager.timeTrialTime = o.timeTrialTime;
    manager.targetObstacles = o.targetObstacles;
    manager.targetDestroy = o.targetDestroy;
    manager.topSpeedValue = o.topSpeedValue;
    manager.isAI_Timer = o.isAI_Timer;
    std::array<std::int32_t*, 5> coins = {&manager.coinsLevel_1_Reward, &manager.coinsLevel_2_Reward,
                                          &manager.coinsLevel_3_Reward, &manager.coinsLevel_5_Reward,
                                          &manager.coinsLevel_6_Reward};
    std::array<std::int32_t*, 5> credits = {&manager.CreditsLevel_1_Reward, &manager.CreditsLevel_2_Reward,
                                            &manager.CreditsLevel_3_Reward, &manager.CreditsLevel_5_Reward,
                                            &manager.CreditsLevel_6_Reward};
    for (std::size_t i = 0; i < coins.size(); ++i) {
        *coins[i] = o.coins[i];
        *credits[i] = o.credits[i];
    }
    manager.levelObjectiveReward = ds::TemplateRef{engine.templates().find("ObjectiveResultRow")};
    manager.levelComplete_AIPrefab = ds::TemplateRef{engine.templates().find("RaceResultRow")};
    manager.levelFailObjectivePrefab = ds::TemplateRef{engine.templates().find("FailResultRow")};
    manager.tickSprite = "tick";
    manager.crossSprite = "cross";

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
        ds::SceneObject& mapView = UiKit::panel(frame, "MiniMap", {90.0f, 90.0f}, {172.0f, 172.0f}, {1.0f, 1.0f, 1.0f, 0.0f});
        mapView.getComponent<ds::Image>()->raycastTarget = false;
        auto& shown = mapView.addComponent<ds::RawImage>();
        shown.texture.target = &miniMapImage;
        shown.raycastTarget = false;
    }

    // Right of the pause button, so neither covers the other.
    ds::SceneObject& objectives = group(hud, "Objectives", {330.0f, 540.0f}, {400.0f, 220.0f});
    UiKit::portrait(objectives, {230.0f, 1060.0f}, {400.0f, 220.0f});
    std::array<ds::Ref<ds::SceneObject>*, 7> groups = {&manager.level_1Objectives, &manager.level_2Objectives,
                                                       &manager.level_3Objectives, &manager.level_4Objectives,
                                                       &manager.level_5Objectives, &manager.level_6Objectives,
                                                       &manager.level_7Objectives};
    std::array<ds::SceneObject*, 7> groupObjects{};
    for (std::size_t i = 0; i < groups.size(); ++i) {
        groupObjects[i] = &group(objectives, "level_" + std::to_string(i + 1) + "Objectives", {200.0f, 110.0f}, {400.0f, 220.0f});
        *groups[i] = *groupObjects[i];
    }
    manager.cpuBestTimeText = UiKit::label(*groupObjects[0], "CpuBestTime", "", {200.0f, 180.0f}, {400.0f, 40.0f}, 24);
    manager.bestTimeText = UiKit::label(*groupObjects[0], "BestTime", "00:00", {200.0f, 140.0f}, {400.0f, 40.0f}, 28);
    ds::Text& trial = UiKit::label(*groupObjects[1], "TimeTrail", "00:00", {200.0f, 100.0f}, {400.0f, 40.0f}, 32);
    auto& alarm = trial.object().addComponent<ds::AudioSource>();
    alarm.clip = GameSounds::clip(GameSounds::kTimeAlarm);
    alarm.loop = true;
    alarm.setEnabled(false);
    trial.object().addComponent<ds::UiPulse>().setEnabled(false);
    manager.timeTrailText = trial;
    manager.timeUpImage = UiKit::image(*groupObjects[1], "TimeUp", "timeup", {200.0f, 100.0f}, {200.0f, 60.0f});
    UiKit::label(manager.timeUpImage->object(), "Caption", "TIME UP", {100.0f, 30.0f}, {200.0f, 60.0f}, 30);
    manager.timeUpImage->object().setActive(false);
    manager.ObstacleCountText = UiKit::label(*groupObjects[2], "ObstacleCount", "0 / 0", {200.0f, 60.0f}, {400.0f, 40.0f}, 28);
    manager.destroyCountText = UiKit::label(*groupObjects[4], "DestroyCount", "0 / 0", {200.0f, 20.0f}, {400.0f, 40.0f}, 28);
    manager.topSpeedValueText = UiKit::label(*groupObjects[5], "TopSpeed", "", {200.0f, -20.0f}, {400.0f, 40.0f}, 28);
    manager.totalCarsText = UiKit::label(*groupObjects[6], "TotalCars", "", {80.0f, 180.0f}, {160.0f, 40.0f}, 28);
    manager.finishTimerText = UiKit::label(*groupObjects[6], "FinishTimer", "00:00", {260.0f, 180.0f}, {200.0f, 40.0f}, 28);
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
        shape.preserveAspect = false;
        // The plate takes the thumb: without it no touch would reach the control.
        shape.raycastTarget = true;
        UiKit::portrait(shape.object(), upright, size);
        const float side = std::min(size.x, size.y) * 0.62f;
        UiKit::image(shape.object(), "Icon", std::move(icon), size * 0.5f, {side, side});
        shape.object().addComponent<ds::HoldButton>().action = action;
        shape.object().getComponent<ds::RectTransform>()->minimumMillimetres = kThumbMillimetres;
    };
    const auto thumbSized = [](ds::SceneObject& control) {
        control.getComponent<ds::RectTransform>()->minimumMillimetres = kThumbMillimetres;
    };
    const auto shortcut = [](ds::Button& button, ds::InputAction action, bool back = false) {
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
    well.getComponent<ds::Image>()->raycastTarget = false;
    UiKit::portrait(well, {635.0f, 270.0f}, {130.0f, 110.0f});
    thumbSized(well);
    ds::Button& boost = clickSound(UiKit::iconButton(controls, "BoostButton", "boost", {1195.0f, 255.0f}, {130.0f, 110.0f}), 2);
    UiKit::portrait(boost.object(), {635.0f, 270.0f}, {130.0f, 110.0f});
    thumbSized(boost.object());
    ds::Image& boostGauge = *boost.object().getComponent<ds::Image>();
    boostGauge.imageType = ds::ImageType::Filled;
    boostGauge.fillMethod = ds::FillMethod::Vertical;
    boostGauge.setFillAmount(0.0f);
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
    controls.setActive(false);

    ds::SceneObject& floating = group(hud, "FloatingText", {640.0f, 460.0f}, {600.0f, 80.0f});
    UiKit::portrait(floating, {360.0f, 800.0f}, {600.0f, 80.0f});
    floating.addComponent<ds::FloatingText>();

    // The countdown, started by the pop-up's close button; its end starts the race.
    ds::Text& countLabel = UiKit::label(hud, "Countdown", "", {640.0f, 400.0f}, {400.0f, 160.0f}, 120);
    UiKit::portrait(countLabel.object(), {360.0f, 700.0f}, {400.0f, 160.0f});
    auto& countdown = canvas.addComponent<ds::CountdownDisplay>();
    countdown.label = countLabel;
    countdown.onFinished.bind(manager, &game::GameManager::EnableControlPanel);
    manager.countsRoot = countdown;

    // The objective pop-ups share one panel; each track shows its own.
    ds::SceneObject& popUpPanel = UiKit::panel(canvas, "PopUpPanel", {640.0f, 360.0f}, {760.0f, 420.0f}, kPanelColor);
    UiKit::portrait(popUpPanel, {360.0f, 640.0f}, {760.0f, 420.0f}, 0.88f);
    std::array<ds::SceneObject*, 6> popUps{};
    for (std::size_t t = 0; t < popUps.size(); ++t) {
        ds::SceneObject& popUp = group(popUpPanel, "PopUp" + std::to_string(t), {380.0f, 210.0f}, {760.0f, 420.0f});
        UiKit::label(popUp, "Title", kLevelLabels[map][t], {380.0f, 330.0f}, {700.0f, 60.0f}, 40);
        ds::Button& close = clickSound(UiKit::button(popUp, "CloseButton", "GO", {380.0f, 80.0f}));
        close.onClick.bind(manager, &game::GameManager::Button_PopUpClose);
        close.onClick.addListener([source = ds::Ref<ds::AudioSource>(countdownSource)] {
            if (ds::AudioSource* heard = source.get()) heard->mute = false;
        });
        close.onClick.bind(countdownSound, &game::InGameAudioManager::PlayCountDownAudio);
        // The pop-up makes way for the countdown.
        close.onClick.addListener([panel = ds::Ref<ds::SceneObject>(popUpPanel)] {
            if (ds::SceneObject* shown = panel.get()) shown->setActive(false);
        });
        popUp.setActive(false);
        popUps[t] = &popUp;
    }

    // The first race's motion-blur introduction, over the pop-ups. Confirming it brings back the
    // pop-up panel that the race manager hid at start.
    {
        ds::SceneObject& tutorialObject = scene.createObject("MotionBlurTuto");
        auto& tutorial = tutorialObject.addComponent<game::MotionBlurTuto>();
        tutorial.pVolume = volume;
        tutorial.mb_On = blur.on;
        tutorial.mb_Off = blur.off;
        tutorial.motionBlurID = 1;
        tutorial.levelObj = popUpPanel;
        ds::SceneObject& intro = UiKit::panel(canvas, "MotionBlurPanel", {640.0f, 360.0f}, {760.0f, 420.0f}, kPanelColor);
        UiKit::portrait(intro, {360.0f, 640.0f}, {760.0f, 420.0f}, 0.88f);
        tutorial.motionBlurGO = intro;
        UiKit::label(intro, "Title", "MOTION BLUR", {380.0f, 360.0f}, {700.0f, 60.0f}, 40);
        UiKit::label(intro, "Hint", "You can change this later in the settings", {380.0f, 300.0f}, {700.0f, 40.0f}, 24);
        ds::Button& off = clickSound(UiKit::button(intro, "MotionBlurOff", "OFF", {220.0f, 200.0f}, {260.0f, 120.0f}));
        off.onClick.bind(tutorial, &game::MotionBlurTuto::Change_selected_MotionBlur, 0);
        ds::Button& on = clickSound(UiKit::button(intro, "MotionBlurOn", "ON", {540.0f, 200.0f}, {260.0f, 120.0f}));
        on.onClick.bind(tutorial, &game::MotionBlurTuto::Change_selected_MotionBlur, 1);
        tutorial.MB_Off_HighLight_GO =
            UiKit::image(off.object(), "MB_Off_HighLight_GO", MenuSprites::kHighlight, {130.0f, 60.0f}, {270.0f, 130.0f}, kHighlightColor).object();
        tutorial.MB_On_HighLight_GO =
            UiKit::image(on.object(), "MB_On_HighLight_GO", MenuSprites::kHighlight, {130.0f, 60.0f}, {270.0f, 130.0f}, kHighlightColor).object();
        ds::Button& ok = clickSound(UiKit::button(intro, "Button_OkClicked", "OK", {380.0f, 70.0f}));
        ok.onClick.bind(tutorial, &game::MotionBlurTuto::Button_OkClicked);
        // The panel makes way for the objective pop-up.
        ok.onClick.addListener([panel = ds::Ref<ds::SceneObject>(intro)] {
            if (ds::SceneObject* shown = panel.get()) shown->setActive(false);
        });
    }

    // End screens and the pause screen.
    const auto endScreen = [&](const char* name, const char* title) -> ds::SceneObject& {
        ds::SceneObject& screen = UiKit::panel(canvas, name, {640.0f, 360.0f}, {1000.0f, 600.0f}, kPanelColor);
        // Low on a wide screen, clear of the wallet the rows pay into.
        screen.getComponent<ds::RectTransform>()->anchoredPosition.y -= 48.0f;
        UiKit::portrait(screen, {360.0f, 640.0f}, {1000.0f, 600.0f}, 0.71f);
        UiKit::label(screen, "Title", title, {500.0f, 550.0f}, {800.0f, 60.0f}, 44);
        clickSound(UiKit::button(screen, "RestartButton", "RESTART", {250.0f, 60.0f}))
            .onClick.bind(manager, &game::GameManager::Button_RestartGame);
        // Back leaves a finished race the way the menus are left: home.
        clickSound(UiKit::backKey(UiKit::button(screen, "HomeButton", "HOME", {500.0f, 60.0f})))
            .onClick.bind(manager, &game::GameManager::Button_GoToHome);
        return screen;
    };
    ds::SceneObject& complete = endScreen("LevelComplete", "LEVEL COMPLETE");
    manager.levelObjectiveHolder = rowHolder(complete);
    ds::Button& next = clickSound(UiKit::button(complete, "NextButton", "NEXT", {750.0f, 60.0f}));
    next.onClick.bind(manager, &game::GameManager::Button_NextLevel);
    next.object().addComponent<ds::FocusStart>();  // confirming on a won race goes on to the next track
    manager.nextButtonLC = next.object();
    manager.showLevelCompleteGO = complete;
    complete.setActive(false);
    ds::SceneObject& failed = endScreen("LevelFailed", "LEVEL FAILED");
    manager.levelFailObjectiveHolder = rowHolder(failed);
    manager.showLevelFailedGO = failed;
    failed.setActive(false);
    ds::SceneObject& pause = UiKit::panel(canvas, "PauseScreen", {640.0f, 360.0f}, {600.0f, 440.0f}, kPanelColor);
    // A thumb's height apart on any screen.
    ds::Button& resume = clickSound(UiKit::button(pause, "ResumeButton", "RESUME", {300.0f, 345.0f}));
    resume.onClick.bind(manager, &game::GameManager::Button_Resume_Game);
    clickSound(UiKit::button(pause, "RestartButton", "RESTART", {300.0f, 220.0f}))
        .onClick.bind(manager, &game::GameManager::Button_RestartGame);
    clickSound(UiKit::button(pause, "HomeButton", "HOME", {300.0f, 95.0f}))
        .onClick.bind(manager, &game::GameManager::Button_GoToHome);
    pause.setActive(false);
    // The pause screen is modal, as the end screens are: the race screen and the driving controls
    // go while it shows (else the gauge and the minimap would show through it and past its edge
    // on a tall screen); resume brings them back.
    {
        const ds::Ref<ds::SceneObject> screenRef(pause), controlsRef(controls), hudRef(hud);
        pauseButton.onClick.addListener([screenRef, controlsRef, hudRef] {
            if (ds::SceneObject* s = screenRef.get()) s->setActive(true);
            if (ds::SceneObject* p = controlsRef.get()) p->setActive(false);
            if (ds::SceneObject* h = hudRef.get()) h->setActive(false);
        });
        resume.onClick.addListener([screenRef, controlsRef, hudRef] {
            if (ds::SceneObject* s = screenRef.get()) s->setActive(false);
            if (ds::SceneObject* h = hudRef.get()) h->setActive(true);
            if (ds::SceneObject* p = controlsRef.get()) p->setActive(true);
        });
        auto& resumeKeys = resume.object().addComponent<ds::ButtonShortcut>();
        resumeKeys.action = ds::InputAction::Pause;
        resumeKeys.back = true;
    }

    // The six tracks of the map, all waiting inactive for the race manager to pick one; each is
    // dressed in its art when first shown, so only the raced one costs its memory.
    ds::SceneObject& tracks = scene.createObject("Tracks");
    // The race manager races the stored track (the first for a value out of range).
    int raced = ds::prefs(engine).getInt(game::SavedKeys::kSelectedTrack, 0);
    if (raced < 0 || raced >= static_cast<int>(MapSettings::kTrackCount)) raced = 0;
    for (std::size_t t = 0; t < MapSettings::kTrackCount; ++t) {
        const MapSettings::TrackSlot& slot = settings.tracks[t];
        TrackBuilder::Slot where;
        where.mapIndex = static_cast<std::int32_t>(map);
        where.levelIndex = static_cast<std::int32_t>(t);
        where.rivals = slot.rivals;
        where.team = &content->cars().rivals[map];
        where.raceLevel = game::CarFinishLine::isRaceLevel(where.mapIndex, where.levelIndex);
        where.roadGrip = settings.road.grip;
        where.raced = static_cast<int>(t) == raced;
        TrackBuilder::Built built = TrackBuilder::build(scene, tracks, content->track(slot.track), where);
        art::TrackDressing::whenShown(built, content->track(slot.track), where.mapIndex, settings.ground);
        built.controller->levelPopUpObjective = *popUps[t];
        built.controller->distanceText = distance;
        manager.track_Controller.emplace_back(*built.controller);
        if (map == 2 && (t == 2 || t == 5) && built.lapLine != nullptr) {
            manager.LapHolder = lapHolder;
            (t == 2 ? manager.mainFinishLineL3 : manager.mainFinishLineL6) = built.finishLine->object();
            (t == 2 ? manager.LapFinishL3 : manager.LapFinishL6) = *built.lapLine;
        }
    }
    // The forest's night tracks, applied as the scene is built from the selection the menu left.
    manager.ChnageSkyBox();
}

}  // namespace scenes
