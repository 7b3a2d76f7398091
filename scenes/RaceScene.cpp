#include "scenes/SceneBuilders.h"

#include <array>
#include <string>

#include "garage/CoinsManager.h"
#include "platform/prefs/PrefStore.h"
#include "save/SavedKeys.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/PostProcessProfile.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/RenderImage.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/FollowCamera.h"
#include "effects/CarBlurMask.h"
#include "effects/FastMotionBlur.h"
#include "race/GameManager.h"
#include "race/Track_Controller.h"
#include "scenes/GameSounds.h"
#include "scenes/RaceCarTemplates.h"
#include "scenes/RaceContent.h"
#include "scenes/RaceSceneParts.h"
#include "scenes/TrackBuilder.h"
#include "scenes/UiKit.h"
#include "scenes/art/TrackArt.h"
#include "services/Ads_Manager.h"
#include "track/CarFinishLine.h"
#include "track/InGameAudioManager.h"
#include "track/InGameSoundManager.h"
#include "track/MiniMapTarget.h"

namespace scenes {

namespace {

constexpr std::array<const char*, 3> kTitles = {"Forest", "Desert", "Snow"};

struct SkyMaterials {
    ds::MaterialRef day;
    ds::MaterialRef night;
};

SkyMaterials registerSkyMaterials(ds::Engine& engine, const ds::Vec3& dayTint) {
    ds::Material& day = ds::renderAssets(engine).addMaterial(ds::Material("SkyDay", "Skybox"));
    day.setVector(ds::Shader::propertyToID("_Tint"), {dayTint.x, dayTint.y, dayTint.z, 1.0f});
    ds::Material& night = ds::renderAssets(engine).addMaterial(ds::Material("SkyNight", "Skybox"));
    night.setVector(ds::Shader::propertyToID("_Tint"), {0.05f, 0.07f, 0.16f, 1.0f});
    night.setFloat("_Stars", 1.0f);
    return {ds::MaterialRef{&day}, ds::MaterialRef{&night}};
}

detail::BlurProfiles registerBlurProfiles(ds::Engine& engine) {
    ds::PostProcessProfile off("MotionBlurOff");
    ds::PostProcessProfile on("MotionBlurOn");
    on.motionBlur = true;
    on.motionBlurShutterAngle = 180.0f;
    on.motionBlurSampleCount = 8;
    return {ds::PostProcessProfileRef{&ds::PostProcessProfile::add(engine, std::move(off))},
            ds::PostProcessProfileRef{&ds::PostProcessProfile::add(engine, std::move(on))}};
}

/// The boost's blur: its material (two passes) and how strong it is.
constexpr float kBoostBlurDistance = 0.3f;  // the shader blurs over 0.7 of the frame's motion
ds::MaterialRef registerBoostBlurMaterial(ds::Engine& engine) {
    return ds::MaterialRef{&ds::renderAssets(engine).addMaterial(ds::Material("MotionBlur", "Hidden/FastMotionBlur", 2))};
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

namespace detail {

ds::SceneObject& group(ds::SceneObject& parent, std::string name, ds::Vec2 centre, ds::Vec2 size) {
    return UiKit::group(parent, std::move(name), centre, size);
}

ds::Button& ClickSound::operator()(ds::Button& button, std::int32_t id) const {
    button.onClick.bind(buttonSounds, &game::InGameSoundManager::PlayUIAudio, id);
    return button;
}

}  // namespace detail

void buildRaceScene(ds::Scene& scene, int mapIndex) {
    ds::Engine& engine = scene.engine();
    const std::size_t map = static_cast<std::size_t>(mapIndex >= 0 && mapIndex < 3 ? mapIndex : 0);
    ds::SceneObject& canvas = UiKit::canvas(scene, "Canvas");
    ds::Text& mapName = UiKit::label(canvas, "MapName", kTitles[map], {640.0f, 690.0f}, {300.0f, 40.0f}, 26);
    UiKit::portrait(mapName.object(), {540.0f, 1140.0f}, {300.0f, 36.0f});
    game::CoinsManager& wallet = addWallet(scene, canvas);

    RaceContent& content = RaceContent::of(engine);
    const MapSettings* mapSettings = content.findMap(static_cast<int>(map));
    const CarRoster* roster = content.findCars();
    if (mapSettings == nullptr || roster == nullptr) {
        UiKit::label(canvas, "Unavailable", "This race could not be loaded", {640.0f, 360.0f}, {900.0f, 60.0f}, 32);
        return;
    }
    const MapSettings& settings = *mapSettings;
    detail::registerRowTemplates(engine);
    const std::vector<ds::TemplateRef> cars = RaceCarTemplates::registerAll(engine, settings);

    scene.createObject("AdsManager").addComponent<game::Ads_Manager>();
    ds::SceneObject& countdownAudio = scene.createObject("InGameAudioManager");
    auto& countdownSource = countdownAudio.addComponent<ds::AudioSource>();
    countdownSource.playOnAwake = false;
    countdownSource.clip = GameSounds::clip(scene.engine(), GameSounds::kCountdown);
    // The manager plays it as the scene starts, under the objective pop-up: that pass stays
    // silent, and the pop-up's close button replays it in step with the countdown.
    countdownSource.mute = true;
    auto& countdownSound = countdownAudio.addComponent<game::InGameAudioManager>();
    ds::SceneObject& sounds = scene.createObject("InGameSoundManager");
    sounds.addComponent<ds::AudioSource>().playOnAwake = false;
    auto& buttonSounds = sounds.addComponent<game::InGameSoundManager>();
    buttonSounds.pauseButtonClip = GameSounds::clip(scene.engine(), GameSounds::kPause);
    buttonSounds.buttonUIClip = GameSounds::clip(scene.engine(), GameSounds::kButton);
    buttonSounds.boosterUIClip = GameSounds::clip(scene.engine(), GameSounds::kBooster);
    buttonSounds.reSpawnClip = GameSounds::clip(scene.engine(), GameSounds::kRespawn);
    // The in-race buttons' sounds: 0 pause, 1 any other button, 2 boost, 3 respawn.
    const detail::ClickSound clickSound{buttonSounds};

    // The race camera, with the boost's motion blur switched off until a boost burns.
    ds::SceneObject& cameraObject = scene.createObject("RaceCamera");
    cameraObject.setTag("MainCamera");
    cameraObject.addComponent<ds::Camera>();
    cameraObject.addComponent<ds::AudioListener>();
    auto& follow = cameraObject.addComponent<ds::FollowCamera>();
    auto& boostBlur = cameraObject.addComponent<game::FastMotionBlur>();
    boostBlur.motionBlurMaterial = registerBoostBlurMaterial(engine);
    boostBlur.Distance = kBoostBlurDistance;
    // The car stays sharp under both blurs: the mask keeps them off its part of the screen.
    cameraObject.addComponent<game::CarBlurMask>();
    boostBlur.mask = ds::Texture2DRef{&game::CarBlurMask::texture(engine)};
    boostBlur.setEnabled(false);
    // The player's motion-blur choice, applied through the volume's profile.
    const detail::BlurProfiles blur = registerBlurProfiles(engine);
    auto& volume = cameraObject.addComponent<ds::PostProcessVolume>();
    volume.profile = blur.off;

    // Sky, fog and the sun: the map's own; the race manager turns the forest to night on some tracks.
    const MapSettings::Look& look = settings.look;
    const SkyMaterials skies = registerSkyMaterials(engine, look.sky);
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
    ds::RenderImage& miniMapImage = ds::RenderImage::add(engine, "MiniMap", kMiniMapPixels, kMiniMapPixels);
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
    manager.dayAmbientIntensity = look.ambient;
    manager.dayLightIntensity = look.sunIntensity;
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

    const detail::RaceHud raceHud = detail::buildRaceHud(canvas, manager, follow, settings, miniMapImage, clickSound);
    ds::Text& distance = raceHud.distance;
    ds::SceneObject& lapHolder = raceHud.lapHolder;
    const std::array<ds::SceneObject*, 6> popUps =
        detail::buildRaceScreens(scene, map, canvas, manager, clickSound, countdownSource, countdownSound, volume,
                                 blur, raceHud.hud, raceHud.controls, raceHud.pauseButton);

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
        where.team = &roster->rivals[map];
        where.raceLevel = game::CarFinishLine::isRaceLevel(where.mapIndex, where.levelIndex);
        where.roadGrip = settings.road.grip;
        where.raced = static_cast<int>(t) == raced;
        TrackBuilder::Built built = TrackBuilder::build(scene, tracks, content.track(slot.track), where);
        art::TrackDressing::whenShown(built, content.track(slot.track), where.mapIndex, settings.ground, settings.surfaces);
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
