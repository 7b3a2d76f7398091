/*
 * Reacts to collisions with the player's car: each one sets isCollided, and the first also shows a
 * text picked from obstacleNames.
 */
#include "track/Obstacle_Check.h"

#include "platform/core/SceneObject.h"
#include "platform/physics/Collision.h"
#include "track/Vehicle_Obstacle.h"

namespace game {

DS_DEFINE_COMPONENT(Obstacle_Check, ds::Component)

void Obstacle_Check::describe(ds::TypeBuilder<Obstacle_Check>& t) {
    t.field("isCollided", &Obstacle_Check::isCollided)
        .field("obstacleNames", &Obstacle_Check::obstacleNames)
        .field("enabledText", &Obstacle_Check::enabledText);
}

void Obstacle_Check::onCollisionEnter(const ds::Collision& contact) {
    const ds::Collider* other = contact.collider.get();
    const ds::RigidBody* body = contact.rigidbody.get();
    // The tag may sit on the touching collider's object or on its body's object, so either is
    // enough, and either reference may be null.
    const bool player = (other != nullptr && other->object().compareTag("Player")) ||
                        (body != nullptr && body->object().compareTag("Player"));
    if (!player) return;
    // Latched after the first text, so bouncing against the obstacle shows no second one.
    if (!enabledText) {
        Vehicle_Obstacle::showPick(engine(), obstacleNames);
        enabledText = true;
    }
    isCollided = true;
}

}  // namespace game
