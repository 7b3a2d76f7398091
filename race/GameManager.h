#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/EngineInstance.h"
#include "platform/core/Template.h"
#include "platform/render/Material.h"
#include "track/RaceReport.h"

namespace ds {
class CountdownDisplay;
class FollowCamera;
class Image;
class Light;
class SceneObject;
class Text;
}  // namespace ds

namespace game {

class CarFinishLine;
class CoinsManager;
class LevelFail_Objective;
class Level_Objective_AI;
class Level_Objective_Rewards;
class Speedometer;
class Track_Controller;

/// The race manager of a race scene: turns the menu's choices into a running race (car, track,
/// steering input), starts it when the countdown ends, runs the selected level's objectives every
/// frame, makes and writes the end screens' rows and pays their rewards, and handles the in-race
/// buttons. Other race components reach it through `instance`; the track's through the race
/// report it implements.
class GameManager : public RaceReport {
    DS_COMPONENT(GameManager)
public:
    /// The live race manager of the current scene; empty once its scene is gone.
    static ds::EngineInstance<GameManager> instance;

    ds::Ref<ds::Light> directionLight;
    ds::MaterialRef dayLightskyBox;
    ds::MaterialRef nightSkyBox;
    /// The ambient and sun intensities of map 0's day, given by the scene from its map file: a
    /// day track after a night one gets them back.
    float dayAmbientIntensity = 1.0f;
    float dayLightIntensity = 1.0f;
    ds::Ref<ds::CountdownDisplay> countsRoot;
    ds::Ref<ds::Text> totalCarsText;
    ds::Ref<CoinsManager> coinManager;
    ds::Ref<Speedometer> speedometer;
    std::vector<ds::Ref<Track_Controller>> track_Controller;
    std::vector<ds::Ref<ds::SceneObject>> AICars;
    ds::Ref<CarFinishLine> finishLine;
    ds::Ref<ds::FollowCamera> vehicleCameraController;
    std::vector<ds::TemplateRef> carPrefabs;
    ds::Ref<ds::SceneObject> enableControlPanel;
    /// The race's heads-up display (gauges, labels, minimap, the driving controls): hidden under
    /// the end screens. Optional; without it only the driving controls go.
    ds::Ref<ds::SceneObject> raceHud;
    ds::Ref<ds::SceneObject> showLevelCompleteGO;
    ds::Ref<ds::SceneObject> showLevelFailedGO;
    ds::Ref<ds::SceneObject> nextButtonLC;
    bool isLevelFinished = false;
    bool istimeCounter = false;
    ds::Ref<ds::Image> boosterImage;
    bool boosterCollected = false;
    bool isBoosterButtonClicked = false;
    bool readyToSpawnCar = false;
    bool isRespawnClicked = false;
    bool isStartGame = false;
    ds::Ref<ds::SceneObject> spawnedCar;
    ds::Ref<ds::SceneObject> spawnPoint;
    ds::Ref<ds::SceneObject> LRButtonsGO;
    ds::Ref<ds::SceneObject> steerWheelGO;
    ds::Ref<ds::SceneObject> levelObjectiveHolder;
    ds::Ref<ds::SceneObject> levelFailObjectiveHolder;
    ds::TemplateRef levelObjectiveReward;
    ds::TemplateRef levelFailObjectivePrefab;
    ds::TemplateRef levelComplete_AIPrefab;
    std::string tickSprite;   ///< sprite name
    std::string crossSprite;  ///< sprite name
    bool IsBestTimePassed = false;
    bool IsTimeTrialPassed = false;
    bool IsAvoidObstaclePassed = false;
    bool IsBoostersPassed = false;
    bool IsTopSpeedPassed = false;
    std::int32_t instantiateCount = 0;
    float carInitialSpeed = 0.0f;  ///< km/h
    ds::Ref<ds::SceneObject> level_1Objectives;
    ds::Ref<ds::SceneObject> level_2Objectives;
    ds::Ref<ds::SceneObject> level_3Objectives;
    ds::Ref<ds::SceneObject> level_4Objectives;
    ds::Ref<ds::SceneObject> level_5Objectives;
    ds::Ref<ds::SceneObject> level_6Objectives;
    ds::Ref<ds::SceneObject> level_7Objectives;
    std::vector<ds::Ref<Level_Objective_Rewards>> LC_ObjectivesList;
    std::vector<ds::Ref<Level_Objective_AI>> LC_AI_List;
    std::vector<ds::Ref<LevelFail_Objective>> LF_ObjectivesList;
    float CPU_bestTime = 60.0f;   ///< s
    float CPU_bestTime2 = 70.0f;  ///< s
    float CPU_bestTime3 = 80.0f;  ///< s
    float bestTime = 0.0f;        ///< s
    ds::Ref<ds::Text> bestTimeText;
    ds::Ref<ds::Text> cpuBestTimeText;
    std::int32_t coinsLevel_1_Reward = 0;
    std::int32_t CreditsLevel_1_Reward = 0;
    bool isPlayerFirst = false;
    bool isPlayerSecond = false;
    bool isPlayerThird = false;
    ds::Ref<ds::Image> timeUpImage;
    float timeTrialTime = 90.0f;  ///< s
    ds::Ref<ds::Text> timeTrailText;
    std::int32_t coinsLevel_2_Reward = 0;
    std::int32_t CreditsLevel_2_Reward = 0;
    std::int32_t targetObstacles = 0;
    float totalObstacleCount = 0.0f;
    ds::Ref<ds::Text> ObstacleCountText;
    std::int32_t coinsLevel_3_Reward = 0;
    std::int32_t CreditsLevel_3_Reward = 0;
    std::int32_t targetDestroy = 0;
    float destroyCount = 0.0f;
    ds::Ref<ds::Text> destroyCountText;
    std::int32_t coinsLevel_5_Reward = 0;
    std::int32_t CreditsLevel_5_Reward = 0;
    float topSpeedValue = 0.0f;  ///< km/h; the speedometer is given it at the start, so it decides too
    ds::Ref<ds::Text> topSpeedValueText;
    std::int32_t coinsLevel_6_Reward = 0;
    std::int32_t CreditsLevel_6_Reward = 0;
    float finishTime = 0.0f;  ///< s, the race clock
    ds::Ref<ds::Text> finishTimerText;
    bool isAI_Timer = false;
    ds::Ref<ds::SceneObject> LapHolder;
    std::int32_t lapCount = 0;
    ds::Ref<ds::Text> lapCountText;
    ds::Ref<ds::SceneObject> mainFinishLineL3;
    ds::Ref<ds::SceneObject> LapFinishL3;
    ds::Ref<ds::SceneObject> mainFinishLineL6;
    ds::Ref<ds::SceneObject> LapFinishL6;
    bool isNextButtonClicked = false;

    // --- Operations bound to the scene ---
    void EnableControlPanel();
    void Button_PopUpClose();
    void UpdateCarControls();
    /// Map 0's sky, fog, ambient and reflection intensity and sun for the selected track (night
    /// on tracks 2 and 4); the other maps keep their scene's own. The scene decides when it runs.
    void ChnageSkyBox();
    void UpdateBoosterValue();
    void Button_BoosterClicked();
    void ShowLevelCompleted();
    void ShowLevelFailed();
    void Button_Pause_Game();
    void Button_Resume_Game();
    void Button_RestartGame();
    void Button_NextLevel();
    void Button_GoToHome();
    void Button_OnReSpawnClicked();
    void Button_OnGameQuit();

    // --- Row writers (the finish line writes race rows) ---
    void SetLevelObjectives(std::string levelObjectiveText, std::string levelObjectiveValue, std::int32_t coinReward,
                            std::int32_t creditReward, std::int32_t index, bool addRewards);
    void AI_SetLevelObjectives(std::string position, std::string playerName, std::string timerValue,
                               std::int32_t coinReward, std::int32_t creditReward, std::int32_t index,
                               bool addRewards);
    void SetLevelFAilObjectives(std::string levelObjectiveText, std::string levelObjectiveValue, std::int32_t index);

    /// A row write that paid into the wallet: which list and which row.
    struct PaidRow {
        bool raceRow = false;  ///< LC_AI_List, else LC_ObjectivesList
        std::int32_t index = 0;
    };
    /// Every paying row write so far, in order (a row written twice with pay appears twice).
    const std::vector<PaidRow>& paidRows() const { return m_paidRows; }

    /// Whether the completion (or failure) screen has been asked for.
    bool completionRequested() const { return m_completionRequested; }
    bool failureRequested() const { return m_failureRequested; }
    /// The index of the car template raced (after a stored "CarID" the scene has no car for was
    /// replaced by car 0); -1 when no car could be made.
    std::int32_t racedCar() const { return m_racedCar; }
    /// Whether the level after this one is unlocked (never after a map's last level).
    bool nextLevelOpen() const;
    /// The scene of a map (2, 3, 4), or -1 for any other value.
    static int sceneOfMap(int map);

    static void describe(ds::TypeBuilder<GameManager>& t);

    // --- The race as the track sees it ---
    ds::Ref<ds::SceneObject> playerCar() const override { return spawnedCar; }
    ds::SceneObject* startPoint() const override { return spawnPoint.get(); }
    const std::vector<ds::Ref<ds::SceneObject>>& rivalCars() const override { return AICars; }
    float raceClock() const override { return finishTime; }
    Speedometer* raceSpeedometer() const override;
    bool levelPassed() const override { return isLevelFinished; }
    bool endScreenAsked() const override { return m_completionRequested || m_failureRequested; }
    std::int32_t raceRowCount() const override { return static_cast<std::int32_t>(LC_AI_List.size()); }
    void lapPassed() override { ++lapCount; }
    void boosterPicked() override;
    void writeRaceRow(std::string position, std::string carName, std::string time, std::int32_t coins,
                      std::int32_t credits, std::int32_t row, bool paid) override;
    void playerRaceOver() override;
    void showEndScreen() override;

protected:
    void onCreate() override;
    void onStart() override;
    void onFrame() override;

private:
    // Catalogue (per map), kind steps and per-frame checks.
    void ChangeDefualtObjectiveValues();
    void MapOneSelected();
    void MapTwoSelected();
    void MapThreeSelected();
    void EnableObjectiveBySelectedMap();
    void EnableObjectives(ds::SceneObject* objectives, std::int32_t count);
    void EnableObjectives(ds::SceneObject* objectives1, std::int32_t count1, ds::SceneObject* objectives2,
                          std::int32_t count2);
    void EnableObjectives(ds::SceneObject* objectives1, std::int32_t count1, ds::SceneObject* objectives2,
                          std::int32_t count2, ds::SceneObject* objectives3, std::int32_t count3);
    void EnableAIObjectivesForTrack(std::int32_t trackIndex, std::int32_t count);
    void InstantiateObjectiveResult();
    void AI_InstantiateObjectiveResult();
    void instantiateFailRow();
    void payRow(bool raceRow, std::int32_t index, std::int32_t coinReward, std::int32_t creditReward);
    void CheckingLevelFailObjectives();
    void playerPlaceStep();
    void timeTrialWarning();

    void bestTimeStep();
    void timeTrialStep();
    void obstacleStep();
    void destroyStep();
    void topSpeedStep();
    void raceStep(const char* total);
    void lapStep(ds::SceneObject* mainLine, ds::SceneObject* lapLine, std::int32_t laps, float seconds);
    void clearLevelFinished();
    void endBoost();
    void closeRaceControls();

    void writeCompletionRows();
    void writeFailureRows();
    void SetCheckMarkImageSprite(ds::Image* checkMarkImage, bool isPassed);
    void setLookBehind(bool behind);
    bool topSpeedReached() const;
    int validatedTrackIndex() const;
    Track_Controller* selectedTrackObject() const;
    void loadMapScene();

    ds::Routine DelayToShowLevelComplete();
    ds::Routine DelayToShowLevelFail();
    ds::Routine DelayToLoadGameScene();
    ds::Routine DelayToLoadNextLevel();
    ds::Routine DelayToLoadToMenuScene();
    ds::Routine DelayToShiftCamToNormal();

    std::vector<PaidRow> m_paidRows;
    bool m_completionRequested = false;
    bool m_failureRequested = false;
    std::int32_t m_racedCar = -1;
};

}  // namespace game
