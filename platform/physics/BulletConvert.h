#pragma once

// Private to platform/physics: the one place where game values become Bullet values.
//
// The conversion is the identity on numbers, and that is correct for our left-handed frame.
// Bullet never assumes a handedness: its rotations (quaternions, matrices) and its cross
// products use the plain component formulas, the same ones glm and the game's Math.h use. Read
// in a left-handed frame those formulas mean "positive angle about +y turns +z toward +x" and
// "r × F follows the left-hand rule", which is exactly how the game reads rotations. Torque
// (r × F), angular velocity and the orientation update (q' = q + ½ ω q dt) all come from the same
// formulas, so every physical law Bullet integrates holds unchanged when all vectors and
// quaternions are passed through as they are: pushing forward on the right of the nose gives
// r × F = (1, 0, 0) × (0, 0, 1) = (0, −1, 0), a negative (leftward) yaw, as it should. Mirroring
// z on the way in and out would give the same results at extra cost. Triangle winding follows
// the same rule: (b − a) × (c − a) is the front normal for corners that run clockwise seen from
// the front. PhysicsSignTest pins these signs.

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include "platform/core/Math.h"

namespace ds::detail {

inline btVector3 toBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 fromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion toBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat fromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform toBt(const Vec3& position, const Quat& rotation) {
    return btTransform(toBt(rotation), toBt(position));
}

}  // namespace ds::detail
