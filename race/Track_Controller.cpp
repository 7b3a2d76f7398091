/*
 * Hands the track's spawn point to the race manager when enabled, then shows the straight-line
 * distance from car to finish each frame. The text is rebuilt only when its rounded value may have
 * changed or something else has altered the label.
 */
#include "race/Track_Controller.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"
#include "race/GameManager.h"

namespace game {

DS_DEFINE_COMPONENT(Track_Controller, ds::Component)

void Track_Controller::describe(ds::TypeBuilder<Track_Controller>& t) {
    t.field("SpawnPoint", &Track_Controller::SpawnPoint)
        .field("AI_Car_1", &Track_Controller::AI_Car_1)
        .field("AI_Car_2", &Track_Controller::AI_Car_2)
        .field("AI_Car_3", &Track_Controller::AI_Car_3)
        .field("levelPopUpObjective", &Track_Controller::levelPopUpObjective)
        .field("finishPosition", &Track_Controller::finishPosition)
        .field("distanceText", &Track_Controller::distanceText);
}

std::string Track_Controller::distanceLabel(float metres) { return fmt::format("{:.2f} km", metres / 1000.0f); }

// The double's rounding error is far below the margin kept round a tie.
std::int64_t Track_Controller::shownHundredths(float metres) {
    // Divides in float first, as distanceLabel() does, so both round the same number: 1234 m gives
    // 123.4, hence 123 for "1.23 km".
    const double scaled = static_cast<double>(metres / 1000.0f) * 100.0;
    if (!std::isfinite(scaled) || scaled < 0.0 || scaled > 1e12) return -1;
    // At 1125 m the value is 112.5: llround would give 113 while formatting gives 1.12, so -1
    // forces a real format.
    if (std::abs(scaled - std::floor(scaled) - 0.5) < 1e-6) return -1;
    return std::llround(scaled);
}

void Track_Controller::onEnable() {
    GameManager* manager = GameManager::instance.get(engine());
    if (manager == nullptr) return;
    manager->readyToSpawnCar = true;
    manager->spawnPoint = SpawnPoint;
}

void Track_Controller::onFrame() {
    GameManager* manager = GameManager::instance.get(engine());
    ds::Text* label = distanceText.get();
    ds::SceneObject* finish = finishPosition.get();
    if (manager == nullptr || label == nullptr || finish == nullptr) return;
    ds::SceneObject* car = manager->spawnedCar.get();
    if (car == nullptr) return;
    const float metres = glm::distance(car->transform().position(), finish->transform().position());
    const std::int64_t hundredths = shownHundredths(metres);
    // A result of -1 never skips, even if the last one was -1 too.
    if (hundredths >= 0 && hundredths == m_shownHundredths && label->text == m_shownText) return;
    label->text = distanceLabel(metres);
    m_shownHundredths = hundredths;
    m_shownText = label->text;
}

}  // namespace game
