// GameManager: the frame loop, the steps of each race kind, and the boost.
#include "race/GameManager.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "effects/FastMotionBlur.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiPulse.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/EngineSound.h"
#include "platform/vehicle/FollowCamera.h"
#include "race/GameManagerHelpers.h"
#include "track/RaceTexts.h"
#include "track/Booster_Script.h"
#include "track/Speedometer.h"
#include "track/Vehicle_Obstacle.h"

namespace game {

using namespace manager;

// --- The frame loop -----------------------------------------------------------------------------

void GameManager::onFrame() {
    // The call repeats every frame until isRespawnClicked is set, so a look-behind switched on
    // elsewhere is undone here unless that flag holds.
    if (!isRespawnClicked) setLookBehind(false);
    // The map steps come first because they advance the clocks and copy the counters that the fail
    // flags, the place and the warning then read in the same frame. Each map step returns at once
    // unless its own map is the stored one. The control and gauge updates below the block run
    // whether or not the race has started.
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

// Without a speedometer the answer is false, so a track that needs top speed cannot count as
// finished.
bool GameManager::topSpeedReached() const {
    const Speedometer* gauge = speedometer.get();
    return gauge != nullptr && gauge->isTopSpeedCrossed;
}

void GameManager::clearLevelFinished() { isLevelFinished = false; }

// The step runs before the test because the test reads the value the step has just written. The
// flag is worked out afresh each frame and can fall back: in a time trial it is true while the
// clock is at 0 or above and turns false in the frame that takes it below.
void GameManager::MapOneSelected() {
    if (storedMap(*this) != 0) return;
    switch (storedTrack(*this)) {
        case 0:
            bestTimeStep();
            isLevelFinished = bestTime <= CPU_bestTime3;
            break;
        case 1:
            timeTrialStep();
            isLevelFinished = timeTrialTime >= 0.0f;
            break;
        case 2:
            // A race sets the flag whatever the place or time, so it carries no verdict on how the
            // player did.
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
            // A track number outside 0 to 5 clears the flag on this map, while the default cases
            // of the other two maps leave it as it was.
            clearLevelFinished();
            break;
    }
}

void GameManager::MapTwoSelected() {
    if (storedMap(*this) != 1) return;
    switch (storedTrack(*this)) {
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
            // Tracks with two goals run both steps, so both panels show and both values are fresh
            // before the joint test.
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
    if (storedMap(*this) != 2) return;
    switch (storedTrack(*this)) {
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
            // lapStep() sets isLevelFinished itself, so nothing is assigned here. When LapHolder
            // is unset the step is skipped and the flag keeps its value. The finish needs at least
            // 1 lap and more than 180 seconds.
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
    setClock(cpuBestTimeText, CPU_bestTime, "BEST TIME  :   ");
    // istimeCounter set means the clock is stopped, and the last total stays on display.
    if (!istimeCounter) bestTime += engine().time().deltaTime();
    setClock(bestTimeText, bestTime);
}

void GameManager::timeTrialStep() {
    show(level_2Objectives, true);
    // Sampled before the countdown so that expiry is handled once: with 0.010 s left and a 0.016 s
    // frame the clock reaches -0.006, the branch below sets istimeCounter, and later frames find
    // running false. A clock at exactly 0 has not failed, which agrees with the >= 0 tests of the
    // map steps.
    const bool running = !istimeCounter;
    if (running) timeTrialTime -= engine().time().deltaTime();
    setClock(timeTrailText, timeTrialTime);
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

// The car's own count replaces the stored total rather than being added to it, so repeating the
// step each frame is harmless. With no car or no counter on it, the last total stays and is still
// shown.
void GameManager::obstacleStep() {
    show(level_3Objectives, true);
    if (ds::SceneObject* car = spawnedCar.get()) {
        if (const auto* counter = car->getComponent<Vehicle_Obstacle>()) {
            totalObstacleCount = static_cast<float>(counter->obstacleCount);
        }
    }
    setText(ObstacleCountText, RaceTexts::count(totalObstacleCount, targetObstacles));
}

// Works as obstacleStep() does, but reads destroyCount from the same Vehicle_Obstacle component.
void GameManager::destroyStep() {
    show(level_5Objectives, true);
    if (ds::SceneObject* car = spawnedCar.get()) {
        if (const auto* counter = car->getComponent<Vehicle_Obstacle>()) {
            destroyCount = static_cast<float>(counter->destroyCount);
        }
    }
    setText(destroyCountText, RaceTexts::count(destroyCount, targetDestroy));
}

// Only displays the target; whether it was reached comes from topSpeedReached().
void GameManager::topSpeedStep() {
    show(level_6Objectives, true);
    setText(topSpeedValueText, RaceTexts::speedTarget(topSpeedValue));
}

void GameManager::raceStep(const char* total) {
    show(level_7Objectives, true);
    setText(totalCarsText, total);
    // Races keep their own clock, finishTime, which isAI_Timer stops; istimeCounter has no effect
    // on it.
    if (!isAI_Timer) finishTime += engine().time().deltaTime();
    setClock(finishTimerText, finishTime);
}

// Exactly one of the two lines is active after each call, provided both exist. With laps 1 and
// seconds 180, a first lap done at 170 s leaves lapLine active; once the clock passes 180,
// mainLine replaces it. The bound is strict, so 180 exactly does not open the finish.
void GameManager::lapStep(ds::SceneObject* mainLine, ds::SceneObject* lapLine, std::int32_t laps, float seconds) {
    show(LapHolder, true);
    show(level_7Objectives, true);
    setText(totalCarsText, "/ 4 ");
    if (!isAI_Timer) finishTime += engine().time().deltaTime();
    setClock(finishTimerText, finishTime);
    isLevelFinished = true;
    setText(lapCountText, std::to_string(lapCount));
    // At least the laps: a driver faster than the clock's bound laps on until the bound is passed
    // and then finds the finish open, rather than a line that never opens again.
    const bool finishShown = lapCount >= laps && finishTime > seconds;
    if (mainLine != nullptr) mainLine->setActive(finishShown);
    if (lapLine != nullptr) lapLine->setActive(!finishShown);
}

// All five verdicts are refreshed whatever kind the track is, so a flag for a goal the track does
// not have merely reflects the values held at that moment.
void GameManager::CheckingLevelFailObjectives() {
    IsBestTimePassed = bestTime <= CPU_bestTime3;
    IsTimeTrialPassed = timeTrialTime >= 0.0f;
    IsAvoidObstaclePassed = totalObstacleCount >= static_cast<float>(targetObstacles);
    IsBoostersPassed = destroyCount >= static_cast<float>(targetDestroy);
    IsTopSpeedPassed = topSpeedReached();
}

// The flags persist between frames, so each later band clears the one before it. With bounds 60,
// 70 and 80, a time of 55 sets first, 65 swaps it for second and 75 swaps that for third. On a
// bound exactly, or beyond 80, no branch applies and the flags stay as they are.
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

// Runs on every started track, since it looks at timeTrialTime alone and not at the track's kind.
// Alarm and pulse sit on the label's own object, so without a label only the time-up picture is
// handled.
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
    // Must stay after the first block: at -0.1 both conditions hold, and this one has to have the
    // last word or the alarm would be left on.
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

// Undoes what UpdateBoosterValue() does while boosting. Each part is optional, and the flags are
// reset even when car or camera is missing. Setting boosterCollected lets the gauge refill.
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
    ds::AudioListener::setVolume(engine(), 1.0f);
}

// The gauge drains by 0.3 per second and refills by 0.05, so a full one lasts about 3.3 s and
// takes 20 s to come back. The button can be pressed only at a fill of exactly 1.
void GameManager::UpdateBoosterValue() {
    ds::Image* gauge = boosterImage.get();
    if (gauge == nullptr) return;
    ds::SceneObject* car = spawnedCar.get();
    Booster_Script* booster = car != nullptr ? car->getComponent<Booster_Script>() : nullptr;
    const float dt = engine().time().deltaTime();

    auto* button = gauge->object().getComponent<ds::Button>();
    if (gauge->fillAmount() != 1.0f) {
        if (button != nullptr) button->interactable = false;
    } else {
        if (button != nullptr) button->interactable = true;
        if (booster != nullptr && booster->boosters) {
            if (auto* sound = booster->boosters->getComponent<ds::AudioSource>()) sound->volume = 1.0f;
        }
    }
    // Comes before the refill and drain so that an empty gauge starts to refill in this same
    // frame: endBoost() sets boosterCollected and clears isBoosterButtonClicked. While the control
    // panel is hidden, an empty gauge does not end the boost here.
    if (gauge->fillAmount() <= 0.0f && activeInHierarchy(enableControlPanel.get())) endBoost();
    if (boosterCollected) gauge->setFillAmount(gauge->fillAmount() + dt * 0.05f);
    if (isBoosterButtonClicked) {
        // Looked up only while boosting: a search of the camera's tree every frame cost more than
        // the rest of the gauge.
        ds::CarController* controller = carControllerOf(spawnedCar);
        ds::FollowCamera* camera = vehicleCameraController.get();
        FastMotionBlur* blur = camera != nullptr ? camera->object().getComponentInChildren<FastMotionBlur>(true) : nullptr;
        boosterCollected = false;
        if (booster != nullptr) booster->EnableBoosters();
        if (blur != nullptr) blur->setEnabled(true);
        gauge->setFillAmount(gauge->fillAmount() + dt * -0.3f);
        // Builds on the limit left by the previous frame, so it keeps climbing until endBoost()
        // restores carInitialSpeed.
        if (controller != nullptr) controller->setMaxForwardSpeed(controller->maxForwardSpeedKmh + 0.5f);
    }
}

}  // namespace game
