#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace ds {
class RigidBody;
}

namespace game {

/// Rights a car found upside down at once (stopped, upright, facing along the course where it is)
/// and 5 s later drops it onto ground of `groundLayer` within `raycastDistance` below it.
class CarRespawn_Flip : public ds::Component {
    DS_COMPONENT(CarRespawn_Flip)
public:
    std::uint32_t groundLayer = 0xFFFFFFFFu;  ///< layer mask of the ground
    float raycastDistance = 1.0f;             ///< m
    ds::Ref<ds::RigidBody> rb;
    ds::Vec3 initialPosition{0.0f};
    ds::Quat initialRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool flipped = false;
    ds::Vec3 respawnPosition{0.0f};

    static void describe(ds::TypeBuilder<CarRespawn_Flip>& t);

protected:
    void onStart() override;
    void onLateFrame() override;

private:
    /// Upright, heading the way the course runs at the car's place; off a course, the way the car
    /// itself was heading; failing that, its starting orientation.
    ds::Quat rightedRotation() const;
    ds::Routine DelayToSetRespawn();
    ds::Routine DelayToRespawn();
};

}  // namespace game
