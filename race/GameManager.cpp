/*
 * Sets up a race from the choices in the preference store and releases the cars when it begins.
 * onCreate keeps a single manager per engine; onStart spawns the car, applies the level's targets,
 * switches on the selected track and only then places the car and aims the camera. Closing the
 * objective pop-up starts the countdown, and EnableControlPanel hands the cars over to physics and
 * their drivers. Scene references may be empty, so each step checks its own and the rest of the
 * set-up carries on without it.
 */
#include "race/GameManager.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "ai/AiCarContrtoller.h"
#include "garage/CoinsManager.h"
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
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/FollowCamera.h"
#include "platform/widgets/CountdownDisplay.h"
#include "race/GameManagerHelpers.h"
#include "race/LevelFail_Objective.h"
#include "race/Level_Objective_AI.h"
#include "race/Level_Objective_Rewards.h"
#include "race/Track_Controller.h"
#include "save/SavedKeys.h"
#include "track/CarFinishLine.h"
#include "track/Speedometer.h"

namespace game {

ds::EngineInstance<GameManager> GameManager::instance;

DS_DEFINE_COMPONENT(GameManager, RaceReport)

using namespace manager;

// The strings repeat the members' spelling, odd ones included. They are the names by which the
// reflection layer knows these members, so renaming a member in C++ does not require changing its
// string, and changing a string changes the name seen from outside.
void GameManager::describe(ds::TypeBuilder<GameManager>& t) {
    t.field("directionLight", &GameManager::directionLight)
        .field("dayLightskyBox", &GameManager::dayLightskyBox)
        .field("nightSkyBox", &GameManager::nightSkyBox)
        .field("dayAmbientIntensity", &GameManager::dayAmbientIntensity)
        .field("dayLightIntensity", &GameManager::dayLightIntensity)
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

// Turns a map index into a scene index: 0, 1 and 2 give 2, 3 and 4. Any other map gives -1, which
// the caller has to check before loading anything.
int GameManager::sceneOfMap(int map) {
    static constexpr std::array<int, 3> kScenes = {2, 3, 4};
    return map >= 0 && map < 3 ? kScenes[static_cast<std::size_t>(map)] : -1;
}

// --- Start-up -----------------------------------------------------------------------------------

void GameManager::onCreate() {
    GameManager* live = instance.get(engine());
    // The first manager wins. A second one destroys itself and returns before it can replace the
    // registered instance or the current race report.
    if (live != nullptr && live != this) {
        engine().destroy(*this);
        return;
    }
    instance.set(*this);
    current.set(*this);
}

// Gives an index that can be used on the track list, except when the list is empty: then it still
// returns 0, so callers must test for an empty list themselves.
int GameManager::validatedTrackIndex() const {
    const int t = storedTrack(*this);
    // The sign is tested before the cast, since a negative number would become a huge unsigned
    // one. With five tracks, 4 passes while 5 and -1 fall through to track 0.
    if (t >= 0 && static_cast<std::size_t>(t) < track_Controller.size()) return t;
    // A damaged or hand-edited save: race the first track rather than index past the list.
    ds::Log::warningOnce("GameManager.SELECTED_TRACK",
                         fmt::format("GameManager: \"SELECTED_TRACK\" {} is not a track of this scene; racing track 0", t));
    return 0;
}

Track_Controller* GameManager::selectedTrackObject() const {
    // Must come before the index is used, because validatedTrackIndex returns 0 for an empty list
    // too.
    if (track_Controller.empty()) return nullptr;
    // The slot itself may hold an empty reference, so callers can get null even with a valid
    // index.
    return track_Controller[static_cast<std::size_t>(validatedTrackIndex())].get();
}

// The order matters here. Targets are adjusted before the speedometer copies one of them, the
// track is switched on before its parts are used, and the car is in its final place before the
// camera is given its target.
void GameManager::onStart() {
    ds::Engine& engine = this->engine();
    ds::PrefStore& store = ds::prefs(engine);

    finishLine = engine.findObjectOfType<CarFinishLine>();
    coinManager = engine.findObjectOfType<CoinsManager>();

    int car = store.getInt(SavedKeys::kCarId, 0);
    // The same kind of range check as for the track, but a bad car index is replaced for this race
    // only; the stored value is not rewritten.
    if (car < 0 || static_cast<std::size_t>(car) >= carPrefabs.size()) {
        ds::Log::warning("GameManager: \"CarID\" {} is not a car of this scene; racing car 0", car);
        car = 0;
    }
    // A slot in range can still be empty. No car is spawned then, and the steps below skip
    // whatever needs one.
    if (!carPrefabs.empty() && carPrefabs[static_cast<std::size_t>(car)]) {
        // The manager's own position is only a temporary place; the car moves to the track's spawn
        // point further down, if there is one.
        spawnedCar = engine.instantiate(*carPrefabs[static_cast<std::size_t>(car)].target, transform().position(),
                                        ds::kQuatIdentity);
        // Remembers the index really used, which differs from the stored one when that was out of
        // range.
        m_racedCar = car;
    } else {
        ds::Log::error("GameManager: no car template to race with");
    }

    // Has to run before the next step, or the speedometer would judge by the scene's value. On map
    // 2, track 1, for example, both must end up at 140.
    ChangeDefualtObjectiveValues();
    // The target the race shows is the one the speedometer judges: one number, set here.
    if (Speedometer* gauge = speedometer.get()) gauge->topSpeed = topSpeedValue;

    Track_Controller* track = selectedTrackObject();
    // Only the selected track is switched on here; the others are left as the scene has them.
    if (track != nullptr) track->object().setActive(true);

    if (track != nullptr) {
        if (ds::SceneObject* popUp = track->levelPopUpObjective.get()) {
            // A non-zero stored value shows the objective pop-up. With zero, the panel around it
            // is hidden instead, found as the Image that getComponentInParent returns; with no
            // such Image nothing changes.
            if (store.getInt(SavedKeys::kMotionBlurPanel, 0) != 0) {
                popUp->setActive(true);
            } else if (ds::Image* panel = popUp->getComponentInParent<ds::Image>()) {
                panel->object().setActive(false);
            }
        }
    }

    ds::SceneObject* carObject = spawnedCar.get();
    if (track != nullptr && carObject != nullptr) {
        // Takes both position and rotation, so the car faces the way the spawn point does. Without
        // a spawn point it stays at the manager's position, unrotated.
        if (ds::SceneObject* spawn = track->SpawnPoint.get()) {
            carObject->transform().setPosition(spawn->transform().position());
            carObject->transform().setRotation(spawn->transform().rotation());
        }
    }
    // The camera jumps behind the car where it starts the race: set before the car is moved to
    // its spawn point, it would swing in from the manager's place over the first frames.
    if (ds::FollowCamera* camera = vehicleCameraController.get()) camera->setTarget(spawnedCar.get());

    // Looked up again after the track was switched on, and this result replaces the earlier one.
    // The level index used below and in the analytics call comes from here.
    finishLine = engine.findObjectOfType<CarFinishLine>();
    // The finish line with level index 5 gets no next button on the level complete screen.
    if (finishLine && finishLine->levelIndex == 5) show(nextButtonLC, false);

    // Rebuilt from the scene, so entries the list already held are dropped and nothing is listed
    // twice.
    AICars.clear();
    // Disabled drivers are included because opponents may still be switched off at this point;
    // EnableControlPanel is what enables those of the selected track.
    for (Torvane::AiCarContrtoller* ai :
         engine.findObjectsOfType<Torvane::AiCarContrtoller>(ds::FindOptions{.includeDisabled = true})) {
        AICars.emplace_back(ai->object());
    }

    // Kept from before the race starts, as the car's own top speed in km/h. Without a car or
    // controller the field keeps its earlier value.
    if (ds::CarController* controller = carControllerOf(spawnedCar)) carInitialSpeed = controller->maxForwardSpeedKmh;
    // The time scale belongs to the engine and not to this object, so it is set back to normal in
    // case something left it slowed or stopped.
    engine.time().setTimeScale(1.0f);
    // Level 0 is reported when the scene has no finish line.
    ds::analytics(engine).logLevelStart(finishLine ? finishLine->levelIndex : 0);
}

// Overrides the scene's targets for four pairs of map and track; all others keep the values from
// their fields. On map 2, track 1 changes the top speed while track 4 changes the time limit. It
// must run before anything copies these fields.
void GameManager::ChangeDefualtObjectiveValues() {
    const int map = storedMap(*this);
    const int track = storedTrack(*this);
    if (map == 1 && track == 1) timeTrialTime = 90.0f;
    if (map == 1 && track == 4) timeTrialTime = 110.0f;
    if (map == 2 && track == 1) topSpeedValue = 140.0f;
    if (map == 2 && track == 4) timeTrialTime = 145.0f;
}

// Closing twice does no harm to the count, since startCounting ignores a request while one is
// running.
void GameManager::Button_PopUpClose() {
    if (ds::CountdownDisplay* countdown = countsRoot.get()) countdown->startCounting();
}

// Lets the race go: marks it started, shows the controls, then frees the opponents and the
// player's car. Calling it again sets the same values once more.
void GameManager::EnableControlPanel() {
    isStartGame = true;
    show(enableControlPanel, true);
    if (Track_Controller* track = selectedTrackObject()) {
        // Loops over pointers to the three slots so the same steps serve each of them. Only the
        // selected track's own opponents are released, not everything in the AICars list.
        for (const ds::Ref<ds::SceneObject>* slot : {&track->AI_Car_1, &track->AI_Car_2, &track->AI_Car_3}) {
            ds::SceneObject* car = slot->get();
            // A track may have fewer than three opponents; empty slots are passed over.
            if (car == nullptr) continue;
            if (auto* controller = car->getComponent<Torvane::AiCarContrtoller>()) controller->setEnabled(true);
            // A kinematic body is not moved by forces. Clearing the flag is what lets the car
            // drive, so a driver enabled without it would get nowhere.
            if (auto* body = car->getComponent<ds::RigidBody>()) body->isKinematic = false;
        }
    }
    // The player's car is freed only here, after the opponents, within the same call.
    if (ds::SceneObject* car = spawnedCar.get()) {
        if (auto* body = car->getComponent<ds::RigidBody>()) body->isKinematic = false;
    }
    // The camera turns forward again at the start, except while a respawn is in progress, when its
    // direction is left alone.
    if (!isRespawnClicked) setLookBehind(false);
}

void GameManager::UpdateCarControls() {
    // Only a stored 1 selects the steering wheel; a missing value or any other number gives the
    // left and right buttons. The two calls below use opposite flags, so one set of controls is
    // shown and the other hidden.
    const bool wheel = ds::prefs(engine()).getInt(SavedKeys::kSelectControl, 0) == 1;
    show(steerWheelGO, wheel);
    show(LRButtonsGO, !wheel);
}

void GameManager::ChnageSkyBox() {
    // Only the forest has a night: the desert and the snow keep the sky their scene was built with.
    if (storedMap(*this) != 0) return;
    const int track = storedTrack(*this);
    // Tracks 2 and 4 are the night ones; any other index, even one out of range, counts as day.
    const bool night = track == 2 || track == 4;
    // The settings belong to this object's scene, so the change does not reach into other scenes.
    ds::RenderSettings& sky = object().scene().service<ds::RenderSettings>();
    // Every value is set in both cases, so switching from night back to day leaves nothing of the
    // night behind. Fog is on by day only.
    sky.skybox = night ? nightSkyBox : dayLightskyBox;
    sky.fog = !night;
    // The night is the race manager's own; the day's light is the map's (the scene's fields).
    sky.ambientIntensity = night ? 0.2f : dayAmbientIntensity;
    sky.reflectionIntensity = night ? 0.1f : 1.0f;
    // Without a directional light the sky, fog and ambient values above still change.
    if (ds::Light* sun = directionLight.get()) sun->intensity = night ? 0.41f : dayLightIntensity;
}

void GameManager::setLookBehind(bool behind) {
    if (ds::FollowCamera* camera = vehicleCameraController.get()) camera->setLookBehind(behind);
}

}  // namespace game
