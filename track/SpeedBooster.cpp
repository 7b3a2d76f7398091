#include "track/SpeedBooster.h"

#include "platform/physics/Collider.h"
#include "race/GameManager.h"

namespace game {

DS_DEFINE_COMPONENT(SpeedBooster, ds::Component)

void SpeedBooster::onTriggerEnter(ds::Collider& other) {
    if (!other.compareTag("CAR_TRIGGER")) return;
    GameManager* manager = GameManager::instance.get();
    if (manager == nullptr) return;
    manager->boosterCollected = true;
    manager->destroyCount += 1.0f;
}

}  // namespace game
