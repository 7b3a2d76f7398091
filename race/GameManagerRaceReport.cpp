// The race manager's side of the race report: what the track's components read and report.
#include <utility>

#include "platform/vehicle/FollowCamera.h"
#include "race/GameManager.h"
#include "track/Speedometer.h"

namespace game {

Speedometer* GameManager::raceSpeedometer() const { return speedometer.get(); }

// A pickup also counts as one towards destroyCount, which the "DESTROY" rows show against
// targetDestroy.
void GameManager::boosterPicked() {
    boosterCollected = true;
    destroyCount += 1.0f;
}

void GameManager::writeRaceRow(std::string position, std::string carName, std::string time, std::int32_t coins,
                               std::int32_t credits, std::int32_t row, bool paid) {
    AI_SetLevelObjectives(std::move(position), std::move(carName), std::move(time), coins, credits, row, paid);
}

// Turns the follow camera off, if there is one, and sets the same clock flag that the completion
// screen sets later.
void GameManager::playerRaceOver() {
    if (ds::FollowCamera* camera = vehicleCameraController.get()) camera->setEnabled(false);
    istimeCounter = true;
}

void GameManager::showEndScreen() {
    // isLevelFinished must be settled before this call: it alone chooses between the screen that
    // pays and the one that does not.
    if (isLevelFinished) {
        ShowLevelCompleted();
    } else {
        ShowLevelFailed();
    }
}

}  // namespace game
