#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

namespace ds {

/// One point of a contact.
struct ContactPoint {
    Vec3 point{0.0f};   ///< world, midway between the two surfaces
    Vec3 normal{0.0f};  ///< unit, pointing from the other collider toward this one
    float separation = 0.0f;  ///< metres, negative while the surfaces overlap
};

/// What onCollisionEnter receives: the contact as seen from the receiving side. Valid only during
/// the call; keep copies of the Refs, not of the record's address.
struct Collision {
    Ref<Collider> collider;        ///< the other collider
    Ref<RigidBody> rigidbody;      ///< the other collider's body, empty when it is static
    Ref<Collider> thisCollider;    ///< the receiving side's collider
    std::vector<ContactPoint> contacts;
    /// Velocity of the other side relative to this one at the first contact point as the step
    /// began (before the contact pushed back), m/s.
    Vec3 relativeVelocity{0.0f};
    /// Total impulse the contact gave this side in the step, N·s (along the normals).
    Vec3 impulse{0.0f};
};

}  // namespace ds
