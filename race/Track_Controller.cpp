#include "race/Track_Controller.h"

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
    label->text = distanceLabel(glm::distance(car->transform().position(), finish->transform().position()));
}

}  // namespace game
