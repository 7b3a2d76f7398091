#pragma once

#include "platform/core/Component.h"

namespace ds {
class RigidBody;
class SceneObject;
}  // namespace ds

namespace game {

/// On the player's car: remembers the last checkpoint ("CenterPoint") passed and, when the car
/// leaves the track's bounds ("OutOfBounds") or the respawn button asks, brings it back there:
/// at once when there is ground below, else pulled towards the checkpoint with gravity off until
/// there is.
class RespawnSystem : public ds::Component {
    DS_COMPONENT(RespawnSystem)
public:
    ds::Ref<ds::SceneObject> respawnPoint;
    float respawnDelay = 1.0f;
    float respawnForce = 100.0f;  ///< m/s², the pull towards the checkpoint
    ds::Ref<ds::RigidBody> rb;
    bool isOutOfBounds = false;

    void RespawnClicked();

    static void describe(ds::TypeBuilder<RespawnSystem>& t);

protected:
    void onStart() override;
    void onPhysicsStep() override;
    void onTriggerEnter(ds::Collider& other) override;
    void onTriggerExit(ds::Collider& other) override;

private:
    void startRespawn();
    /// The checkpoint, or before the first one the track's spawn point.
    ds::SceneObject* respawnTarget() const;
    ds::Routine respawnSequence();

    bool m_nowhereSaid = false;  // the warning of no place to go is out, until there is one again
};

}  // namespace game
