#include "race/GameManager.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "ai/AiCarContrtoller.h"
#include "effects/FastMotionBlur.h"
#include "garage/CoinsManager.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/RigidBody.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/sdk/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiPulse.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/EngineSound.h"
#include "platform/vehicle/FollowCamera.h"
#include "platform/widgets/CountdownDisplay.h"
#include "race/LevelFail_Objective.h"
#include "race/Level_Objective_AI.h"
#include "race/Level_Objective_Rewards.h"
#include "race/Track_Controller.h"
#include "track/Booster_Script.h"
#include "track/CarFinishLine.h"
#include "track/RaceTexts.h"
#include "track/RespawnSystem.h"
#include "track/Speedometer.h"
#include "track/Vehicle_Obstacle.h"

namespace game {

ds::Ref<GameManager> GameManager::instance;

DS_DEFINE_COMPONENT(GameManager, RaceReport)

namespace {

constexpr ds::Color kRowGreen{0.0f, 1.0f, 0.0f, 1.0f};
constexpr ds::Color kWarningRed{1.0f, 0.0f, 0.0f, 1.0f};

int storedMap() { return ds::prefs().getInt("SELECTED_MAP", 0); }
int storedTrack() { return ds::prefs().getInt("SELECTED_TRACK", 0); }

void show(const ds::Ref<ds::SceneObject>& object, bool shown) {
    if (ds::SceneObject* o = object.get()) o->setActive(shown);
}

bool activeInHierarchy(const ds::SceneObject* object) { return object != nullptr && object->activeInHierarchy(); }

void setText(const ds::Ref<ds::Text>& label, std::string text) {
    if (ds::Text* l = label.get()) l->text = std::move(text);
}

ds::CarController* carControllerOf(const ds::Ref<ds::SceneObject>& car) {
    ds::SceneObject* o = car.get();
    return o != nullptr ? o->getComponent<ds::CarController>() : nullptr;
}

}  // namespace

void GameManager::describe(ds::TypeBuilder<GameManager>& t) {
    t.field("directionLight", &GameManager::directionLight)
        .field("dayLightskyBox", &GameManager::dayLightskyBox)
        .field("nightSkyBox", &GameManager::nightSkyBox)
        .field("countsRoot", &GameManager::countsRoot)
        .field("totalCarsText", &GameManager::totalCarsText)
        .field("coinManager", &GameManager::coinManager)
        .field("speedometer", &GameManager::speedometer)
        .field("track_Controller", &GameManager::track_Controller)
        .field("AICars", &GameManager::AICars)
        .field("finishLine", &GameManager::finishLine)
        .field("vehicleCameraController", &GameManager::vehicleCameraController)
        .field("carPrefabs", &GameManager::carPrefabs)
        .field("enableControlPanel", &GameManager::enableControlPanel)
        .field("raceHud", &GameManager::raceHud)
        .field("showLevelCompleteGO", &GameManager::showLevelCompleteGO)
        .field("showLevelFailedGO", &GameManager::showLevelFailedGO)
        .field("nextButtonLC", &GameManager::nextButtonLC)
        .field("isLevelFinished", &GameManager::isLevelFinished)
        .field("istimeCounter", &GameManager::istimeCounter)
        .field("boosterImage", &GameManager::boosterImage)
        .field("boosterCollected", &GameManager::boosterCollected)
        .field("isBoosterButtonClicked", &GameManager::isBoosterButtonClicked)
        .field("readyToSpawnCar", &GameManager::readyToSpawnCar)
        .field("isRespawnClicked", &GameManager::isRespawnClicked)
        .field("isStartGame", &GameManager::isStartGame)
        .field("spawnedCar", &GameManager::spawnedCar)
        .field("spawnPoint", &GameManager::spawnPoint)
        .field("LRButtonsGO", &GameManager::LRButtonsGO)
        .field("steerWheelGO", &GameManager::steerWheelGO)
        .field("levelObjectiveHolder", &GameManager::levelObjectiveHolder)
        .field("levelFailObjectiveHolder", &GameManager::levelFailObjectiveHolder)
        .field("levelObjectiveReward", &GameManager::levelObjectiveReward)
        .field("levelFailObjectivePrefab", &GameManager::levelFailObjectivePrefab)
        .field("levelComplete_AIPrefab", &GameManager::levelComplete_AIPrefab)
        .field("tickSprite", &GameManager::tickSprite)
        .field("crossSprite", &GameManager::crossSprite)
        .field("IsBestTimePassed", &GameManager::IsBestTimePassed)
        .field("IsTimeTrialPassed", &GameManager::IsTimeTrialPassed)
        .field("IsAvoidObstaclePassed", &GameManager::IsAvoidObstaclePassed)
        .field("IsBoostersPassed", &GameManager::IsBoostersPassed)
        .field("IsTopSpeedPassed", &GameManager::IsTopSpeedPassed)
        .field("instantiateCount", &GameManager::instantiateCount)
        .field("carInitialSpeed", &GameManager::carInitialSpeed)
        .field("level_1Objectives", &GameManager::level_1Objectives)
        .field("level_2Objectives", &GameManager::level_2Objectives)
        .field("level_3Objectives", &GameManager::level_3Objectives)
        .field("level_4Objectives", &GameManager::level_4Objectives)
        .field("level_5Objectives", &GameManager::level_5Objectives)
        .field("level_6Objectives", &GameManager::level_6Objectives)
        .field("level_7Objectives", &GameManager::level_7Objectives)
        .field("LC_ObjectivesList", &GameManager::LC_ObjectivesList)
        .field("LC_AI_List", &GameManager::LC_AI_List)
        .field("LF_ObjectivesList", &GameManager::LF_ObjectivesList)
        .field("CPU_bestTime", &GameManager::CPU_bestTime)
        .field("CPU_bestTime2", &GameManager::CPU_bestTime2)
        .field("CPU_bestTime3", &GameManager::CPU_bestTime3)
        .field("bestTime", &GameManager::bestTime)
        .field("bestTimeText", &GameManager::bestTimeText)
        .field("cpuBestTimeText", &GameManager::cpuBestTimeText)
        .field("coinsLevel_1_Reward", &GameManager::coinsLevel_1_Reward)
        .field("CreditsLevel_1_Reward", &GameManager::CreditsLevel_1_Reward)
        .field("isPlayerFirst", &GameManager::isPlayerFirst)
        .field("isPlayerSecond", &GameManager::isPlayerSecond)
        .field("isPlayerThird", &GameManager::isPlayerThird)
        .field("timeUpImage", &GameManager::timeUpImage)
        .field("timeTrialTime", &GameManager::timeTrialTime)
        .field("timeTrailText", &GameManager::timeTrailText)
        .field("coinsLevel_2_Reward", &GameManager::coinsLevel_2_Reward)
        .field("CreditsLevel_2_Reward", &GameManager::CreditsLevel_2_Reward)
        .field("targetObstacles", &GameManager::targetObstacles)
        .field("totalObstacleCount", &GameManager::totalObstacleCount)
        .field("ObstacleCountText", &GameManager::ObstacleCountText)
        .field("coinsLevel_3_Reward", &GameManager::coinsLevel_3_Reward)
        .field("CreditsLevel_3_Reward", &GameManager::CreditsLevel_3_Reward)
        .field("targetDestroy", &GameManager::targetDestroy)
        .field("destroyCount", &GameManager::destroyCount)
        .field("destroyCountText", &GameManager::destroyCountText)
        .field("coinsLevel_5_Reward", &GameManager::coinsLevel_5_Reward)
        .field("CreditsLevel_5_Reward", &GameManager::CreditsLevel_5_Reward)
        .field("topSpeedValue", &GameManager::topSpeedValue)
        .field("topSpeedValueText", &GameManager::topSpeedValueText)
        .field("coinsLevel_6_Reward", &GameManager::coinsLevel_6_Reward)
        .field("CreditsLevel_6_Reward", &GameManager::CreditsLevel_6_Reward)
        .field("finishTime", &GameManager::finishTime)
        .field("finishTimerText", &GameManager::finishTimerText)
        .field("isAI_Timer", &GameManager::isAI_Timer)
        .field("LapHolder", &GameManager::LapHolder)
        .field("lapCount", &GameManager::lapCount)
        .field("lapCountText", &GameManager::lapCountText)
        .field("mainFinishLineL3", &GameManager::mainFinishLineL3)
        .field("LapFinishL3", &GameManager::LapFinishL3)
        .field("mainFinishLineL6", &GameManager::mainFinishLineL6)
        .field("LapFinishL6", &GameManager::LapFinishL6)
        .field("isNextButtonClicked", &GameManager::isNextButtonClicked)
        .operation("EnableControlPanel", &GameManager::EnableControlPanel)
        .operation("Button_PopUpClose", &GameManager::Button_PopUpClose)
        .operation("UpdateCarControls", &GameManager::UpdateCarControls)
        .operation("ChnageSkyBox", &GameManager::ChnageSkyBox)
        .operation("UpdateBoosterValue", &GameManager::UpdateBoosterValue)
        .operation("Button_BoosterClicked", &GameManager::Button_BoosterClicked)
        .operation("ShowLevelCompleted", &GameManager::ShowLevelCompleted)
        .operation("ShowLevelFailed", &GameManager::ShowLevelFailed)
        .operation("Button_Pause_Game", &GameManager::Button_Pause_Game)
        .operation("Button_Resume_Game", &GameManager::Button_Resume_Game)
        .operation("Button_RestartGame", &GameManager::Button_RestartGame)
        .operation("Button_NextLevel", &GameManager::Button_NextLevel)
        .operation("Button_GoToHome", &GameManager::Button_GoToHome)
        .operation("Button_OnReSpawnClicked", &GameManager::Button_OnReSpawnClicked)
        .operation("Button_OnGameQuit", &GameManager::Button_OnGameQuit)
        .operation("SetLevelObjectives", &GameManager::SetLevelObjectives)
        .operation("AI_SetLevelObjectives", &GameManager::AI_SetLevelObjectives)
        .operation("SetLevelFAilObjectives", &GameManager::SetLevelFAilObjectives);
}

int GameManager::sceneOfMap(int map) {
    static constexpr std::array<int, 3> kScenes = {2, 3, 4};
    return map >= 0 && map < 3 ? kScenes[static_cast<std::size_t>(map)] : -1;
}

// --- Start-up -----------------------------------------------------------------------------------

void GameManager::onCreate() {
    GameManager* live = instance.get();
    if (live != nullptr && live != this) {
        ds::engine().destroy(*this);
        return;
    }
    instance = this;
    current = *this;
}

int GameManager::validatedTrackIndex() const {
    const int t = storedTrack();
    if (t >= 0 && static_cast<std::size_t>(t) < track_Controller.size()) return t;
    // A damaged or hand-edited save: race the first track rather than index past the list.
    ds::Log::warningOnce("GameManager.SELECTED_TRACK",
                         fmt::format("GameManager: \"SELECTED_TRACK\" {} is not a track of this scene; racing track 0", t));
    return 0;
}

Track_Controller* GameManager::selectedTrackObject() const {
    if (track_Controller.empty()) return nullptr;
    return track_Controller[static_cast<std::size_t>(validatedTrackIndex())].get();
}

void GameManager::onStart() {
    ds::Engine& engine = ds::engine();
    ds::PrefStore& store = ds::prefs();

    finishLine = engine.findObjectOfType<CarFinishLine>();
    coinManager = engine.findObjectOfType<CoinsManager>();

    int car = store.getInt("CarID", 0);
    if (car < 0 || static_cast<std::size_t>(car) >= carPrefabs.size()) {
        ds::Log::warning("GameManager: \"CarID\" {} is not a car of this scene; racing car 0", car);
        car = 0;
    }
    if (!carPrefabs.empty() && carPrefabs[static_cast<std::size_t>(car)]) {
        spawnedCar = engine.instantiate(*carPrefabs[static_cast<std::size_t>(car)].target, transform().position(),
                                        ds::kQuatIdentity);
        m_racedCar = car;
    } else {
        ds::Log::error("GameManager: no car template to race with");
    }

    ChangeDefualtObjectiveValues();
    // The target the race shows is the one the speedometer judges: one number, set here.
    if (Speedometer* gauge = speedometer.get()) gauge->topSpeed = topSpeedValue;

    Track_Controller* track = selectedTrackObject();
    if (track != nullptr) track->object().setActive(true);

    if (track != nullptr) {
        if (ds::SceneObject* popUp = track->levelPopUpObjective.get()) {
            if (store.getInt("MB_PANEL", 0) != 0) {
                popUp->setActive(true);
            } else if (ds::Image* panel = popUp->getComponentInParent<ds::Image>()) {
                panel->object().setActive(false);
            }
        }
    }

    ds::SceneObject* carObject = spawnedCar.get();
    if (track != nullptr && carObject != nullptr) {
        if (ds::SceneObject* spawn = track->SpawnPoint.get()) {
            carObject->transform().setPosition(spawn->transform().position());
            carObject->transform().setRotation(spawn->transform().rotation());
        }
    }
    // The camera jumps behind the car where it starts the race: set before the car is moved to
    // its spawn point, it would swing in from the manager's place over the first frames.
    if (ds::FollowCamera* camera = vehicleCameraController.get()) camera->setTarget(spawnedCar.get());

    finishLine = engine.findObjectOfType<CarFinishLine>();
    if (finishLine && finishLine->levelIndex == 5) show(nextButtonLC, false);

    AICars.clear();
    for (Torvane::AiCarContrtoller* ai :
         engine.findObjectsOfType<Torvane::AiCarContrtoller>(ds::FindOptions{.includeDisabled = true})) {
        AICars.emplace_back(ai->object());
    }

    if (ds::CarController* controller = carControllerOf(spawnedCar)) carInitialSpeed = controller->maxForwardSpeedKmh;
    engine.time().setTimeScale(1.0f);
    ds::analytics().logLevelStart(finishLine ? finishLine->levelIndex : 0);
}

void GameManager::ChangeDefualtObjectiveValues() {
    const int map = storedMap();
    const int track = storedTrack();
    if (map == 1 && track == 1) timeTrialTime = 90.0f;
    if (map == 1 && track == 4) timeTrialTime = 110.0f;
    if (map == 2 && track == 1) topSpeedValue = 140.0f;
    if (map == 2 && track == 4) timeTrialTime = 145.0f;
}

void GameManager::Button_PopUpClose() {
    if (ds::CountdownDisplay* countdown = countsRoot.get()) countdown->startCounting();
}

void GameManager::EnableControlPanel() {
    isStartGame = true;
    show(enableControlPanel, true);
    if (Track_Controller* track = selectedTrackObject()) {
        for (const ds::Ref<ds::SceneObject>* slot : {&track->AI_Car_1, &track->AI_Car_2, &track->AI_Car_3}) {
            ds::SceneObject* car = slot->get();
            if (car == nullptr) continue;
            if (auto* controller = car->getComponent<Torvane::AiCarContrtoller>()) controller->setEnabled(true);
            if (auto* body = car->getComponent<ds::RigidBody>()) body->isKinematic = false;
        }
    }
    if (ds::SceneObject* car = spawnedCar.get()) {
        if (auto* body = car->getComponent<ds::RigidBody>()) body->isKinematic = false;
    }
    if (!isRespawnClicked) setLookBehind(false);
}

void GameManager::UpdateCarControls() {
    const bool wheel = ds::prefs().getInt("SELECT_CONTROL", 0) == 1;
    show(steerWheelGO, wheel);
    show(LRButtonsGO, !wheel);
}

void GameManager::ChnageSkyBox() {
    // Only the forest has a night: the desert and the snow keep the sky their scene was built with.
    if (storedMap() != 0) return;
    const int track = storedTrack();
    const bool night = track == 2 || track == 4;
    ds::RenderSettings& sky = object().scene().service<ds::RenderSettings>();
    sky.skybox = night ? nightSkyBox : dayLightskyBox;
    sky.fog = !night;
    sky.ambientIntensity = night ? 0.2f : 1.24f;
    sky.reflectionIntensity = night ? 0.1f : 1.0f;
    if (ds::Light* sun = directionLight.get()) sun->intensity = night ? 0.41f : 1.25f;
}

void GameManager::setLookBehind(bool behind) {
    if (ds::FollowCamera* camera = vehicleCameraController.get()) camera->setLookBehind(behind);
}

// --- The frame loop -----------------------------------------------------------------------------

void GameManager::onFrame() {
    if (!isRespawnClicked) setLookBehind(false);
    if (isStartGame) {
        MapOneSelected();
        MapTwoSelected();
        MapThreeSelected();
        CheckingLevelFailObjectives();
        playerPlaceStep();
        timeTrialWarning();
    }
    UpdateCarControls();
    if (!isNextButtonClicked) EnableObjectiveBySelectedMap();
    UpdateBoosterValue();
}

bool GameManager::topSpeedReached() const {
    const Speedometer* gauge = speedometer.get();
    return gauge != nullptr && gauge->isTopSpeedCrossed;
}

void GameManager::clearLevelFinished() { isLevelFinished = false; }

void GameManager::MapOneSelected() {
    if (storedMap() != 0) return;
    switch (storedTrack()) {
        case 0:
            bestTimeStep();
            isLevelFinished = bestTime <= CPU_bestTime3;
            break;
        case 1:
            timeTrialStep();
            isLevelFinished = timeTrialTime >= 0.0f;
            break;
        case 2:
            raceStep("/ 2 ");
            isLevelFinished = true;
            break;
        case 3:
            obstacleStep();
            isLevelFinished = totalObstacleCount >= static_cast<float>(targetObstacles);
            break;
        case 4:
            destroyStep();
            isLevelFinished = destroyCount >= static_cast<float>(targetDestroy);
            break;
        case 5:
            raceStep("/ 3 ");
            isLevelFinished = true;
            break;
        default:
            clearLevelFinished();
            break;
    }
}

void GameManager::MapTwoSelected() {
    if (storedMap() != 1) return;
    switch (storedTrack()) {
        case 0:
            raceStep("/ 3 ");
            isLevelFinished = true;
            break;
        case 1:
            timeTrialStep();
            isLevelFinished = timeTrialTime >= 0.0f;
            break;
        case 2:
            raceStep("/ 3 ");
            isLevelFinished = true;
            break;
        case 3:
            topSpeedStep();
            obstacleStep();
            isLevelFinished = topSpeedReached() && totalObstacleCount >= static_cast<float>(targetObstacles);
            break;
        case 4:
            destroyStep();
            timeTrialStep();
            isLevelFinished = timeTrialTime >= 0.0f && destroyCount >= static_cast<float>(targetDestroy);
            break;
        case 5:
            raceStep("/ 4 ");
            isLevelFinished = true;
            break;
        default:
            break;
    }
}

void GameManager::MapThreeSelected() {
    if (storedMap() != 2) return;
    switch (storedTrack()) {
        case 0:
            bestTimeStep();
            obstacleStep();
            isLevelFinished = totalObstacleCount >= static_cast<float>(targetObstacles) && bestTime <= CPU_bestTime;
            break;
        case 1:
            timeTrialStep();
            topSpeedStep();
            isLevelFinished = timeTrialTime >= 0.0f && topSpeedReached();
            break;
        case 2:
            if (LapHolder) lapStep(mainFinishLineL3.get(), LapFinishL3.get(), 1, 180.0f);
            break;
        case 3:
            obstacleStep();
            timeTrialStep();
            isLevelFinished = timeTrialTime >= 0.0f && totalObstacleCount >= static_cast<float>(targetObstacles);
            break;
        case 4:
            topSpeedStep();
            destroyStep();
            timeTrialStep();
            isLevelFinished = topSpeedReached() && destroyCount >= static_cast<float>(targetDestroy) &&
                              timeTrialTime >= 0.0f;
            break;
        case 5:
            if (LapHolder) lapStep(mainFinishLineL6.get(), LapFinishL6.get(), 2, 300.0f);
            break;
        default:
            break;
    }
}

// --- Kind steps ---------------------------------------------------------------------------------

void GameManager::bestTimeStep() {
    show(level_1Objectives, true);
    setText(cpuBestTimeText, "BEST TIME  :   " + RaceTexts::clock(CPU_bestTime));
    if (!istimeCounter) bestTime += ds::engine().time().deltaTime();
    setText(bestTimeText, RaceTexts::clock(bestTime));
}

void GameManager::timeTrialStep() {
    show(level_2Objectives, true);
    const bool running = !istimeCounter;
    if (running) timeTrialTime -= ds::engine().time().deltaTime();
    setText(timeTrailText, RaceTexts::clock(timeTrialTime));
    if (running && timeTrialTime < 0.0f) {
        istimeCounter = true;
        // A level already completed cannot also fail in the 0.3 s before its screen is built.
        if (m_completionRequested) return;
        ShowLevelFailed();
        if (ds::SceneObject* car = spawnedCar.get()) {
            if (auto* sound = car->getComponentInChildren<ds::EngineSound>(true)) sound->setEnabled(false);
        }
    }
}

void GameManager::obstacleStep() {
    show(level_3Objectives, true);
    if (ds::SceneObject* car = spawnedCar.get()) {
        if (const auto* counter = car->getComponent<Vehicle_Obstacle>()) {
            totalObstacleCount = static_cast<float>(counter->obstacleCount);
        }
    }
    setText(ObstacleCountText, RaceTexts::count(totalObstacleCount, targetObstacles));
}

void GameManager::destroyStep() {
    show(level_5Objectives, true);
    if (ds::SceneObject* car = spawnedCar.get()) {
        if (const auto* counter = car->getComponent<Vehicle_Obstacle>()) {
            destroyCount = static_cast<float>(counter->destroyCount);
        }
    }
    setText(destroyCountText, RaceTexts::count(destroyCount, targetDestroy));
}

void GameManager::topSpeedStep() {
    show(level_6Objectives, true);
    setText(topSpeedValueText, RaceTexts::speedTarget(topSpeedValue));
}

void GameManager::raceStep(const char* total) {
    show(level_7Objectives, true);
    setText(totalCarsText, total);
    if (!isAI_Timer) finishTime += ds::engine().time().deltaTime();
    setText(finishTimerText, RaceTexts::clock(finishTime));
}

void GameManager::lapStep(ds::SceneObject* mainLine, ds::SceneObject* lapLine, std::int32_t laps, float seconds) {
    show(LapHolder, true);
    show(level_7Objectives, true);
    setText(totalCarsText, "/ 4 ");
    if (!isAI_Timer) finishTime += ds::engine().time().deltaTime();
    setText(finishTimerText, RaceTexts::clock(finishTime));
    isLevelFinished = true;
    setText(lapCountText, std::to_string(lapCount));
    // At least the laps: a driver faster than the clock's bound laps on until the bound is passed
    // and then finds the finish open, rather than a line that never opens again.
    const bool finishShown = lapCount >= laps && finishTime > seconds;
    if (mainLine != nullptr) mainLine->setActive(finishShown);
    if (lapLine != nullptr) lapLine->setActive(!finishShown);
}

void GameManager::CheckingLevelFailObjectives() {
    IsBestTimePassed = bestTime <= CPU_bestTime3;
    IsTimeTrialPassed = timeTrialTime >= 0.0f;
    IsAvoidObstaclePassed = totalObstacleCount >= static_cast<float>(targetObstacles);
    IsBoostersPassed = destroyCount >= static_cast<float>(targetDestroy);
    IsTopSpeedPassed = topSpeedReached();
}

void GameManager::playerPlaceStep() {
    const float b = bestTime;
    if (b < CPU_bestTime) isPlayerFirst = true;
    if (b > CPU_bestTime && b < CPU_bestTime2) {
        isPlayerFirst = false;
        isPlayerSecond = true;
    }
    if (b > CPU_bestTime2 && b < CPU_bestTime3) {
        isPlayerSecond = false;
        isPlayerThird = true;
    }
}

void GameManager::timeTrialWarning() {
    ds::Text* label = timeTrailText.get();
    ds::AudioSource* alarm = label != nullptr ? label->object().getComponent<ds::AudioSource>() : nullptr;
    ds::UiPulse* pulse = label != nullptr ? label->object().getComponent<ds::UiPulse>() : nullptr;
    if (timeTrialTime < 4.0f) {
        if (alarm != nullptr) alarm->setEnabled(true);
        if (pulse != nullptr) pulse->setEnabled(true);
        if (label != nullptr) label->color = kWarningRed;
    }
    if (timeTrialTime <= 0.9f) {
        if (ds::Image* picture = timeUpImage.get()) picture->object().setActive(true);
        if (label != nullptr) label->object().setActive(false);
    }
    if (timeTrialTime <= 0.0f) {
        if (alarm != nullptr) alarm->setEnabled(false);
        if (pulse != nullptr) pulse->setEnabled(false);
    }
}

// --- Boost --------------------------------------------------------------------------------------

void GameManager::Button_BoosterClicked() {
    boosterCollected = false;
    isBoosterButtonClicked = true;
}

void GameManager::endBoost() {
    ds::SceneObject* car = spawnedCar.get();
    Booster_Script* booster = car != nullptr ? car->getComponent<Booster_Script>() : nullptr;
    ds::CarController* controller = carControllerOf(spawnedCar);
    ds::FollowCamera* camera = vehicleCameraController.get();
    FastMotionBlur* blur = camera != nullptr ? camera->object().getComponentInChildren<FastMotionBlur>(true) : nullptr;
    isBoosterButtonClicked = false;
    if (booster != nullptr) booster->DisableBoosters();
    if (blur != nullptr) blur->setEnabled(false);
    if (controller != nullptr) controller->setMaxForwardSpeed(carInitialSpeed);
    boosterCollected = true;
}

void GameManager::closeRaceControls() {
    // An end screen is modal: the HUD and the driving controls under it go (the pause button among them),
    // so nothing is pressed through it and no pause screen opens over it; a boost still
    // burning ends as it does when its gauge runs out; the sound is at the end screen's level.
    show(enableControlPanel, false);
    show(raceHud, false);
    if (isBoosterButtonClicked) endBoost();
    ds::AudioListener::setVolume(1.0f);
}

void GameManager::UpdateBoosterValue() {
    ds::Image* gauge = boosterImage.get();
    if (gauge == nullptr) return;
    ds::SceneObject* car = spawnedCar.get();
    Booster_Script* booster = car != nullptr ? car->getComponent<Booster_Script>() : nullptr;
    ds::CarController* controller = carControllerOf(spawnedCar);
    ds::FollowCamera* camera = vehicleCameraController.get();
    FastMotionBlur* blur = camera != nullptr ? camera->object().getComponentInChildren<FastMotionBlur>(true) : nullptr;
    const float dt = ds::engine().time().deltaTime();

    auto* button = gauge->object().getComponent<ds::Button>();
    if (gauge->fillAmount() != 1.0f) {
        if (button != nullptr) button->interactable = false;
    } else {
        if (button != nullptr) button->interactable = true;
        if (booster != nullptr && booster->boosters) {
            if (auto* sound = booster->boosters->getComponent<ds::AudioSource>()) sound->volume = 1.0f;
        }
    }
    if (gauge->fillAmount() <= 0.0f && activeInHierarchy(enableControlPanel.get())) endBoost();
    if (boosterCollected) gauge->setFillAmount(gauge->fillAmount() + dt * 0.05f);
    if (isBoosterButtonClicked) {
        boosterCollected = false;
        if (booster != nullptr) booster->EnableBoosters();
        if (blur != nullptr) blur->setEnabled(true);
        gauge->setFillAmount(gauge->fillAmount() + dt * -0.3f);
        if (controller != nullptr) controller->setMaxForwardSpeed(controller->maxForwardSpeedKmh + 0.5f);
    }
}

// --- Result rows --------------------------------------------------------------------------------

void GameManager::EnableObjectiveBySelectedMap() {
    switch (storedMap()) {
        case 0:
            EnableObjectives(level_1Objectives.get(), 3);
            EnableObjectives(level_2Objectives.get(), 1);
            EnableObjectives(level_3Objectives.get(), 1);
            EnableObjectives(level_4Objectives.get(), 1);
            EnableObjectives(level_5Objectives.get(), 1);
            EnableAIObjectivesForTrack(2, 2);
            EnableAIObjectivesForTrack(5, 3);
            break;
        case 1:
            EnableObjectives(level_2Objectives.get(), 1);
            EnableAIObjectivesForTrack(0, 3);
            EnableAIObjectivesForTrack(2, 3);
            EnableAIObjectivesForTrack(5, 4);
            EnableObjectives(level_3Objectives.get(), 1, level_6Objectives.get(), 1);
            EnableObjectives(level_5Objectives.get(), 1, level_2Objectives.get(), 1);
            break;
        case 2:
            EnableObjectives(level_1Objectives.get(), 1, level_3Objectives.get(), 1);
            EnableObjectives(level_2Objectives.get(), 1, level_3Objectives.get(), 1);
            EnableObjectives(level_2Objectives.get(), 1, level_6Objectives.get(), 1);
            EnableObjectives(level_2Objectives.get(), 1, level_6Objectives.get(), 1, level_5Objectives.get(), 1);
            EnableObjectives(level_5Objectives.get(), 1, level_2Objectives.get(), 1);
            EnableAIObjectivesForTrack(2, 4);
            EnableAIObjectivesForTrack(5, 4);
            break;
        default:
            break;
    }
}

void GameManager::EnableObjectives(ds::SceneObject* objectives, std::int32_t count) {
    if (activeInHierarchy(objectives) && instantiateCount < count) InstantiateObjectiveResult();
}

void GameManager::EnableObjectives(ds::SceneObject* objectives1, std::int32_t count1, ds::SceneObject* objectives2,
                                   std::int32_t count2) {
    if (activeInHierarchy(objectives1) && activeInHierarchy(objectives2) && instantiateCount < count1 + count2) {
        InstantiateObjectiveResult();
    }
}

void GameManager::EnableObjectives(ds::SceneObject* objectives1, std::int32_t count1, ds::SceneObject* objectives2,
                                   std::int32_t count2, ds::SceneObject* objectives3, std::int32_t count3) {
    if (activeInHierarchy(objectives1) && activeInHierarchy(objectives2) && activeInHierarchy(objectives3) &&
        instantiateCount < count1 + count2 + count3) {
        InstantiateObjectiveResult();
    }
}

void GameManager::EnableAIObjectivesForTrack(std::int32_t trackIndex, std::int32_t count) {
    if (activeInHierarchy(level_7Objectives.get()) && storedTrack() == trackIndex && instantiateCount < count) {
        AI_InstantiateObjectiveResult();
    }
}

namespace {
/// A row made from its template under the holder, its component kept in the row list.
template <class Row>
void instantiateRow(const ds::TemplateRef& source, ds::SceneObject* holder, std::vector<ds::Ref<Row>>& rows) {
    ds::SceneObject& row = ds::engine().instantiate(*source.target);
    row.setParent(holder, true);
    rows.emplace_back(row.getComponentInChildren<Row>(true));
}

/// Row `index` of a result list; nullptr (with a warning when the list is too short) if none.
template <class Row>
Row* rowToWrite(const std::vector<ds::Ref<Row>>& rows, std::int32_t index, std::string_view kind) {
    if (index < 0 || static_cast<std::size_t>(index) >= rows.size()) {
        ds::Log::warning("GameManager: no {} row {} to write", kind, index);
        return nullptr;
    }
    return rows[static_cast<std::size_t>(index)].get();
}
}  // namespace

void GameManager::InstantiateObjectiveResult() {
    ++instantiateCount;
    if (!levelObjectiveReward) return;
    instantiateRow(levelObjectiveReward, levelObjectiveHolder.get(), LC_ObjectivesList);
    instantiateFailRow();
}

void GameManager::AI_InstantiateObjectiveResult() {
    ++instantiateCount;
    if (!levelComplete_AIPrefab) return;
    instantiateRow(levelComplete_AIPrefab, levelObjectiveHolder.get(), LC_AI_List);
    instantiateFailRow();
}

void GameManager::instantiateFailRow() {
    if (levelFailObjectivePrefab) instantiateRow(levelFailObjectivePrefab, levelFailObjectiveHolder.get(), LF_ObjectivesList);
}

void GameManager::SetLevelObjectives(std::string levelObjectiveText, std::string levelObjectiveValue,
                                     std::int32_t coinReward, std::int32_t creditReward, std::int32_t index,
                                     bool addRewards) {
    Level_Objective_Rewards* row = rowToWrite(LC_ObjectivesList, index, "objective");
    if (row == nullptr) return;

    setText(row->levelObjectText, std::move(levelObjectiveText));
    setText(row->levelObjectivePlayerValue, std::move(levelObjectiveValue));
    setText(row->coinRewardText, std::to_string(coinReward));
    setText(row->creditRewardText, std::to_string(creditReward));
    if (!addRewards) return;
    if (storedMap() == 0 && storedTrack() == 0) {
        if (ds::Text* l = row->levelObjectText.get()) l->color = kRowGreen;
        if (ds::Text* l = row->levelObjectivePlayerValue.get()) l->color = kRowGreen;
    }
    payRow(false, index, coinReward, creditReward);
}

void GameManager::AI_SetLevelObjectives(std::string position, std::string playerName, std::string timerValue,
                                        std::int32_t coinReward, std::int32_t creditReward, std::int32_t index,
                                        bool addRewards) {
    Level_Objective_AI* row = rowToWrite(LC_AI_List, index, "race");
    if (row == nullptr) return;
    setText(row->position, std::move(position));
    setText(row->playerName, std::move(playerName));
    setText(row->timerText, std::move(timerValue));
    setText(row->coinRewardText, std::to_string(coinReward));
    setText(row->creditRewardText, std::to_string(creditReward));
    if (!addRewards) return;
    if (storedMap() == 0 && storedTrack() == 5) {
        for (const ds::Ref<ds::Text>* label : {&row->position, &row->playerName, &row->timerText}) {
            if (ds::Text* l = label->get()) l->color = kRowGreen;
        }
    }
    payRow(true, index, coinReward, creditReward);
}

void GameManager::payRow(bool raceRow, std::int32_t index, std::int32_t coinReward, std::int32_t creditReward) {
    // Coins first, then credits, each through the wallet so its labels and the store follow.
    m_paidRows.push_back(PaidRow{raceRow, index});
    if (CoinsManager* wallet = coinManager.get()) {
        // A penalty (third place pays less than the objective's amount) takes what there is,
        // never more: no balance goes below 0.
        const auto floored = [](std::int32_t amount, std::int32_t balance) {
            return amount < 0 ? std::max(amount, -std::max(balance, 0)) : amount;
        };
        wallet->SetMoney(floored(coinReward, wallet->totalCoins));
        wallet->SetCredit(floored(creditReward, wallet->totalCredits));
    }
}

void GameManager::SetLevelFAilObjectives(std::string levelObjectiveText, std::string levelObjectiveValue,
                                         std::int32_t index) {
    LevelFail_Objective* row = rowToWrite(LF_ObjectivesList, index, "failure");
    if (row == nullptr) return;
    setText(row->levelFailObjectText, std::move(levelObjectiveText));
    setText(row->levelFailObjectivePlayerValue, std::move(levelObjectiveValue));
}

void GameManager::SetCheckMarkImageSprite(ds::Image* checkMarkImage, bool isPassed) {
    if (checkMarkImage != nullptr) checkMarkImage->sprite = isPassed ? tickSprite : crossSprite;
}

void GameManager::writeCompletionRows() {
    const int map = storedMap();
    const int track = storedTrack();
    const auto trial = [this](int index) {
        const std::string clock = RaceTexts::clock(timeTrialTime);
        setText(timeTrailText, clock);
        SetLevelObjectives("TIME TRAIL", clock, coinsLevel_2_Reward, CreditsLevel_2_Reward, index, true);
    };
    const auto obstacles = [this](int index) {
        SetLevelObjectives("AVOID OBSTACLE", RaceTexts::count(totalObstacleCount, targetObstacles),
                           coinsLevel_3_Reward, CreditsLevel_3_Reward, index, true);
    };
    const auto destroyed = [this](int index, std::int32_t coins, std::int32_t credits) {
        SetLevelObjectives("DESTROY", RaceTexts::count(destroyCount, targetDestroy), coins, credits, index, true);
    };
    const auto speed = [this](int index) {
        SetLevelObjectives("TOP SPEED", RaceTexts::speedRow(topSpeedValue), coinsLevel_6_Reward,
                           CreditsLevel_6_Reward, index, true);
    };
    const std::int32_t c1 = coinsLevel_1_Reward;
    const std::int32_t r1 = CreditsLevel_1_Reward;
    const auto timeRow = [this](const char* name, float seconds, std::int32_t coins, std::int32_t credits, int index,
                                bool paid) {
        const std::string clock = RaceTexts::clock(seconds);
        setText(bestTimeText, clock);
        SetLevelObjectives(name, clock, coins, credits, index, paid);
    };

    if (map == 0) {
        switch (track) {
            case 0:
                if (isPlayerFirst) {
                    timeRow("1st YOUR TIME", bestTime, c1 + 1000, r1 + 50, 0, true);
                    timeRow("2nd BEST TIME", CPU_bestTime, c1 + 500, r1 + 20, 1, false);
                    timeRow("3rd BEST TIME", CPU_bestTime2, c1, r1, 2, false);
                }
                if (isPlayerSecond) {
                    timeRow("1st BEST TIME", CPU_bestTime, c1 + 1000, r1 + 50, 0, false);
                    timeRow("2nd YOUR TIME", bestTime, c1 + 500, r1 + 20, 1, true);
                    timeRow("3rd BEST TIME", CPU_bestTime2, c1, r1, 2, false);
                }
                if (isPlayerThird) {
                    timeRow("1st BEST TIME", CPU_bestTime, c1 + 1000, r1 + 50, 0, false);
                    timeRow("2nd BEST TIME", CPU_bestTime2, c1 + 500, r1 + 20, 1, false);
                    timeRow("3rd YOUR TIME", bestTime, c1 - 500, r1 - 30, 2, true);
                }
                break;
            case 1: trial(0); break;
            case 3: obstacles(0); break;
            case 4: destroyed(0, coinsLevel_5_Reward, CreditsLevel_5_Reward); break;
            default: break;
        }
    } else if (map == 1) {
        switch (track) {
            case 1: trial(0); break;
            case 3:
                speed(0);
                obstacles(1);
                break;
            case 4:
                destroyed(0, coinsLevel_5_Reward, CreditsLevel_5_Reward);
                trial(1);
                break;
            default: break;
        }
    } else if (map == 2) {
        switch (track) {
            case 0:
                timeRow("BEST TIME", bestTime, c1, r1, 0, true);
                obstacles(1);
                break;
            case 1:
                trial(0);
                speed(1);
                break;
            case 3:
                trial(0);
                obstacles(1);
                break;
            case 4:
                // This row has always paid the avoid-obstacle pair.
                destroyed(0, coinsLevel_3_Reward, CreditsLevel_3_Reward);
                speed(1);
                trial(2);
                break;
            default: break;
        }
    }
}

void GameManager::writeFailureRows() {
    const int map = storedMap();
    const int track = storedTrack();
    const auto row = [this](const char* name, const std::string& value, int index, bool passed) {
        SetLevelFAilObjectives(name, value, index);
        if (index >= 0 && static_cast<std::size_t>(index) < LF_ObjectivesList.size()) {
            if (LevelFail_Objective* r = LF_ObjectivesList[static_cast<std::size_t>(index)].get()) {
                SetCheckMarkImageSprite(r->checkMarkImage.get(), passed);
            }
        }
    };
    const auto trial = [&](int index) {
        const std::string clock = RaceTexts::clock(timeTrialTime);
        setText(timeTrailText, clock);
        row("TIME TRAIL", clock, index, IsTimeTrialPassed);
    };
    const auto bestTimeRow = [&](const char* name, float seconds, int index, bool passed) {
        const std::string clock = RaceTexts::clock(seconds);
        setText(bestTimeText, clock);
        row(name, clock, index, passed);
    };
    const auto obstacles = [&](int index) {
        row("AVOID OBSTACLE", RaceTexts::count(totalObstacleCount, targetObstacles), index, IsAvoidObstaclePassed);
    };
    const auto destroyed = [&](int index) {
        row("DESTROY", RaceTexts::count(destroyCount, targetDestroy), index, IsBoostersPassed);
    };
    const auto speed = [&](int index) { row("TOP SPEED", RaceTexts::speedRow(topSpeedValue), index, IsTopSpeedPassed); };

    if (map == 0) {
        switch (track) {
            case 0:
                bestTimeRow("BEST TIME", CPU_bestTime, 0, true);
                bestTimeRow("BEST TIME", CPU_bestTime2, 1, true);
                bestTimeRow("YOUR TIME", bestTime, 2, IsBestTimePassed);
                break;
            case 1: trial(0); break;
            case 3: obstacles(0); break;
            case 4: destroyed(0); break;
            default: break;
        }
    } else if (map == 1) {
        switch (track) {
            case 1: trial(0); break;
            case 3:
                obstacles(0);
                speed(1);
                break;
            case 4:
                destroyed(1);
                trial(0);
                break;
            default: break;
        }
    } else if (map == 2) {
        switch (track) {
            case 0:
                bestTimeRow("BEST TIME", bestTime, 0, IsBestTimePassed);
                obstacles(1);
                break;
            case 1:
                trial(0);
                speed(1);
                break;
            case 3:
                trial(0);
                obstacles(1);
                break;
            case 4:
                destroyed(0);
                speed(1);
                trial(2);
                break;
            default: break;
        }
    }
}

// --- End flow and buttons -----------------------------------------------------------------------

void GameManager::ShowLevelCompleted() {
    m_completionRequested = true;
    startRoutine(DelayToShowLevelComplete());
    ds::analytics().logLevelUp(finishLine ? finishLine->levelIndex : 0);
}

void GameManager::ShowLevelFailed() {
    m_failureRequested = true;
    startRoutine(DelayToShowLevelFail());
    ds::analytics().logLevelEnd(finishLine ? finishLine->levelIndex : 0);
}

bool GameManager::nextLevelOpen() const {
    const CarFinishLine* line = finishLine.get();
    if (line == nullptr || line->levelIndex >= 5) return false;
    return ds::prefs().getInt(fmt::format("{}LEVEL{}", line->mapIndex, line->levelIndex + 1), 0) == 3;
}

ds::Routine GameManager::DelayToShowLevelComplete() {
    co_await ds::WaitSeconds{0.3};
    // Next only to a level that is open: a race not won leaves the next one locked.
    show(nextButtonLC, nextLevelOpen());
    closeRaceControls();
    show(showLevelCompleteGO, true);
    writeCompletionRows();
    // The clocks stop with the screen, so a completed time trial cannot run out underneath it.
    istimeCounter = true;
}

ds::Routine GameManager::DelayToShowLevelFail() {
    co_await ds::WaitSeconds{0.3};
    closeRaceControls();
    show(showLevelFailedGO, true);
    writeFailureRows();
}

void GameManager::loadMapScene() {
    const int scene = sceneOfMap(storedMap());
    if (scene >= 0) ds::engine().loadScene(scene);
}

void GameManager::Button_Pause_Game() {
    ds::engine().time().setTimeScale(0.0f);
    ds::AudioListener::setVolume(0.1f);
}

void GameManager::Button_Resume_Game() {
    ds::engine().time().setTimeScale(1.0f);
    ds::AudioListener::setVolume(1.0f);
}

void GameManager::Button_RestartGame() {
    ds::engine().time().setTimeScale(1.0f);
    ds::AudioListener::setVolume(1.0f);
    startRoutine(DelayToLoadGameScene());
}

ds::Routine GameManager::DelayToLoadGameScene() {
    co_await ds::WaitSeconds{1.0};
    loadMapScene();
}

void GameManager::Button_NextLevel() {
    if (!nextLevelOpen()) return;
    isNextButtonClicked = true;
    ds::engine().time().setTimeScale(1.0f);
    ds::AudioListener::setVolume(1.0f);
    ds::prefs().setInt("SELECTED_TRACK", (finishLine ? finishLine->levelIndex : 0) + 1);
    startRoutine(DelayToLoadNextLevel());
}

ds::Routine GameManager::DelayToLoadNextLevel() {
    co_await ds::WaitSeconds{0.0};
    loadMapScene();
}

void GameManager::Button_GoToHome() {
    ds::engine().time().setTimeScale(1.0f);
    ds::AudioListener::setVolume(1.0f);
    startRoutine(DelayToLoadToMenuScene());
}

ds::Routine GameManager::DelayToLoadToMenuScene() {
    co_await ds::WaitSeconds{1.0};
    ds::engine().loadScene(0);
}

void GameManager::Button_OnReSpawnClicked() {
    ds::SceneObject* car = spawnedCar.get();
    RespawnSystem* respawn = car != nullptr ? car->getComponentInChildren<RespawnSystem>(true) : nullptr;
    if (respawn == nullptr || !respawn->respawnPoint) return;
    isRespawnClicked = true;
    setLookBehind(true);
    respawn->RespawnClicked();
    startRoutine(DelayToShiftCamToNormal());
}

ds::Routine GameManager::DelayToShiftCamToNormal() {
    co_await ds::WaitSeconds{1.0};
    isRespawnClicked = false;
    setLookBehind(false);
}

void GameManager::Button_OnGameQuit() { ds::engine().quit(); }

}  // namespace game
