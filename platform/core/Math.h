#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace ds {

// The game's frame: +x right, +y up, +z forward (left-handed). The rotation formulas below are
// the plain ones; applied to left-handed coordinates, a positive angle about +y turns +z toward
// +x (nose to the right, seen from above) and a positive angle about +x pitches the nose down.
using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;

/// Linear RGBA colour, each channel 0..1.
using Color = glm::vec4;

inline constexpr Vec3 kVec3Zero{0.0f, 0.0f, 0.0f};
inline constexpr Vec3 kVec3One{1.0f, 1.0f, 1.0f};
inline constexpr Vec3 kRight{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kForward{0.0f, 0.0f, 1.0f};
inline const Quat kQuatIdentity{1.0f, 0.0f, 0.0f, 0.0f};

/// Rotation from Euler angles in degrees, applied about z, then x, then y (roll, pitch, yaw).
Quat quatFromEulerDegrees(const Vec3& degrees);
/// The inverse of quatFromEulerDegrees, each angle in [0, 360).
Vec3 eulerDegreesFromQuat(const Quat& rotation);

/// Rotation that turns +z to `forward` with +y as close to `up` as possible.
Quat quatLookRotation(const Vec3& forward, const Vec3& up = kUp);

/// Signed angle in degrees from `from` to `to` about `axis` (positive: turning right about +y).
float signedAngleDegrees(const Vec3& from, const Vec3& to, const Vec3& axis);

}  // namespace ds
