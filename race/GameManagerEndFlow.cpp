// GameManager: the end of a race and the buttons.
#include "race/GameManager.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/audio/AudioListener.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "platform/sdk/Analytics.h"
#include "platform/ui/Button.h"
#include "race/GameManagerHelpers.h"
#include "save/SavedKeys.h"
#include "track/CarFinishLine.h"
#include "track/RespawnSystem.h"

namespace game {

using namespace manager;

// --- End flow and buttons -----------------------------------------------------------------------

void GameManager::ShowLevelCompleted() {
    // The flag goes up at once, so endScreenAsked() is already true during the routine's 0.3 s
    // wait. Each call starts its own routine, and that routine pays the rows, so one race must ask
    // only once.
    m_completionRequested = true;
    startRoutine(DelayToShowLevelComplete());
    ds::analytics(engine()).logLevelUp(finishLine ? finishLine->levelIndex : 0);
}

void GameManager::ShowLevelFailed() {
    m_failureRequested = true;
    startRoutine(DelayToShowLevelFail());
    ds::analytics(engine()).logLevelEnd(finishLine ? finishLine->levelIndex : 0);
}

// The key joins the map and the following level: map 1 with levelIndex 2 reads "1LEVEL3". Only a
// stored 3 means open; a missing key reads as 0 and stays locked. Index 5 is the last level, and
// without a finish line the answer is false.
bool GameManager::nextLevelOpen() const {
    const CarFinishLine* line = finishLine.get();
    if (line == nullptr || line->levelIndex >= 5) return false;
    return ds::prefs(engine()).getInt(fmt::format("{}LEVEL{}", line->mapIndex, line->levelIndex + 1), 0) == 3;
}

ds::Routine GameManager::DelayToShowLevelComplete() {
    co_await ds::WaitSeconds{0.3};
    // Next only to a level that is open: a race not won leaves the next one locked.
    show(nextButtonLC, nextLevelOpen());
    closeRaceControls();
    show(showLevelCompleteGO, true);
    // The rewards are paid here, while the rows are written, and not when the screen was asked
    // for.
    writeCompletionRows();
    // The clocks stop with the screen, so a completed time trial cannot run out underneath it.
    istimeCounter = true;
}

// Unlike the completion routine, this one pays nothing and leaves the next button and
// istimeCounter as they are.
ds::Routine GameManager::DelayToShowLevelFail() {
    co_await ds::WaitSeconds{0.3};
    closeRaceControls();
    show(showLevelFailedGO, true);
    writeFailureRows();
}

// The map is read from the store at the moment of loading. An unknown map gives -1, and the
// current scene then stays.
void GameManager::loadMapScene() {
    const int scene = sceneOfMap(storedMap(*this));
    if (scene >= 0) engine().loadScene(scene);
}

void GameManager::Button_Pause_Game() {
    engine().time().setTimeScale(0.0f);
    ds::AudioListener::setVolume(engine(), 0.1f);
}

void GameManager::Button_Resume_Game() {
    engine().time().setTimeScale(1.0f);
    ds::AudioListener::setVolume(engine(), 1.0f);
}

void GameManager::Button_RestartGame() {
    // A pause may have left the time scale at 0 and the volume at 0.1; both are engine settings,
    // so they are put back before the reload.
    engine().time().setTimeScale(1.0f);
    ds::AudioListener::setVolume(engine(), 1.0f);
    startRoutine(DelayToLoadGameScene());
}

ds::Routine GameManager::DelayToLoadGameScene() {
    co_await ds::WaitSeconds{1.0};
    loadMapScene();
}

void GameManager::Button_NextLevel() {
    if (!nextLevelOpen()) return;
    isNextButtonClicked = true;
    engine().time().setTimeScale(1.0f);
    ds::AudioListener::setVolume(engine(), 1.0f);
    // Must be stored before the scene loads, because the new race reads its track from here. The
    // check above guarantees a finish line with an index below 5, so the value is at most 5: index
    // 2 stores 3.
    ds::prefs(engine()).setInt(SavedKeys::kSelectedTrack, (finishLine ? finishLine->levelIndex : 0) + 1);
    startRoutine(DelayToLoadNextLevel());
}

ds::Routine GameManager::DelayToLoadNextLevel() {
    co_await ds::WaitSeconds{0.0};
    loadMapScene();
}

void GameManager::Button_GoToHome() {
    engine().time().setTimeScale(1.0f);
    ds::AudioListener::setVolume(engine(), 1.0f);
    startRoutine(DelayToLoadToMenuScene());
}

ds::Routine GameManager::DelayToLoadToMenuScene() {
    co_await ds::WaitSeconds{1.0};
    engine().loadScene(0);
}

void GameManager::Button_OnReSpawnClicked() {
    ds::SceneObject* car = spawnedCar.get();
    RespawnSystem* respawn = car != nullptr ? car->getComponentInChildren<RespawnSystem>(true) : nullptr;
    // Without a car, a respawn system or a respawn point the press changes nothing, so the flag
    // and the camera are never left waiting for a reset.
    if (respawn == nullptr || !respawn->respawnPoint) return;
    isRespawnClicked = true;
    setLookBehind(true);
    respawn->RespawnClicked();
    // Ends what was begun above: after 1 s it clears isRespawnClicked and the look-behind view.
    startRoutine(DelayToShiftCamToNormal());
}

ds::Routine GameManager::DelayToShiftCamToNormal() {
    co_await ds::WaitSeconds{1.0};
    isRespawnClicked = false;
    setLookBehind(false);
}

void GameManager::Button_OnGameQuit() { engine().quit(); }

}  // namespace game
