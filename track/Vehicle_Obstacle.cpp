/*
 * Scores the car's passes at the moment it leaves a tagged volume, when the isCollided flag of the
 * checker found under that volume tells a hit from a clean pass. The tag doubles as a "not yet
 * scored" mark: it is removed on the first exit, so driving through again counts for nothing. A
 * solid contact can remove it earlier.
 */
#include "track/Vehicle_Obstacle.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collision.h"
#include "platform/widgets/FloatingText.h"
#include "track/Destroy_Checking.h"
#include "track/Obstacle_Check.h"

namespace game {

DS_DEFINE_COMPONENT(Vehicle_Obstacle, ds::Component)

void Vehicle_Obstacle::describe(ds::TypeBuilder<Vehicle_Obstacle>& t) {
    t.field("obstacleCount", &Vehicle_Obstacle::obstacleCount)
        .field("destroyCount", &Vehicle_Obstacle::destroyCount)
        .field("obstacleNames", &Vehicle_Obstacle::obstacleNames)
        .field("destroyNames", &Vehicle_Obstacle::destroyNames)
        .field("destroyNamesExit", &Vehicle_Obstacle::destroyNamesExit)
        .field("enabledText", &Vehicle_Obstacle::enabledText);
}

void Vehicle_Obstacle::showPick(ds::Engine& engine, const std::vector<std::string>& names) {
    // An empty list has no entry to index, so no text is shown; callers still count and play their
    // sound.
    if (names.empty()) return;
    const auto pick = static_cast<std::size_t>(engine.random().range(0, static_cast<int>(names.size())));
    if (auto* display = engine.findObjectOfType<ds::FloatingText>()) display->createText2D(names[pick]);
}

void Vehicle_Obstacle::onCollisionEnter(const ds::Collision& contact) {
    ds::Collider* other = contact.collider.get();
    // An object that loses its tag here fails the "OBSTACLE" test in onTriggerExit(), so hitting
    // it first forfeits the point for leaving it.
    if (other != nullptr && other->compareTag("OBSTACLE")) other->object().setTag("Untagged");
}

void Vehicle_Obstacle::onTriggerExit(ds::Collider& other) {
    ds::SceneObject& volume = other.object();
    const auto playSound = [&volume] {
        if (auto* sound = volume.getComponent<ds::AudioSource>()) sound->play();
    };
    if (volume.compareTag("OBSTACLE")) {
        // Removed before the outcome is known, so a failed pass cannot be repeated for the point.
        volume.setTag("Untagged");
        const auto* check = volume.getComponentInChildren<Obstacle_Check>(true);
        // Hitting is the failure here, and it passes silently: no text, sound or count. An
        // obstacle without a checker scores nothing either.
        if (check != nullptr && !check->isCollided) {
            showPick(engine(), obstacleNames);
            playSound();
            ++obstacleCount;
        }
    }
    if (volume.compareTag("DESTROY_TRIGGER")) {
        volume.setTag("Untagged");
        const auto* target = volume.getComponentInChildren<Destroy_Checking>(true);
        // The flag means the opposite of the obstacle case: a hit is wanted. A target left
        // standing, or one without a checker, shows a miss text with no sound and no count.
        if (target == nullptr || !target->isCollided) {
            showPick(engine(), destroyNamesExit);
        } else {
            showPick(engine(), destroyNames);
            playSound();
            ++destroyCount;
        }
    }
}

}  // namespace game
