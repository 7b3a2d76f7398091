#include "platform/core/Math.h"

#include <cmath>

namespace ds {

Quat quatFromEulerDegrees(const Vec3& degrees) {
    const Vec3 r = glm::radians(degrees);
    const Quat qx = glm::angleAxis(r.x, kRight);
    const Quat qy = glm::angleAxis(r.y, kUp);
    const Quat qz = glm::angleAxis(r.z, kForward);
    return qy * qx * qz;
}

namespace {
float wrapDegrees(float angle) {
    float a = std::fmod(angle, 360.0f);
    if (a < 0.0f) a += 360.0f;
    // fmod of a tiny negative number can land on 360 after the addition.
    if (a >= 360.0f) a -= 360.0f;
    return a;
}
}  // namespace

Vec3 eulerDegreesFromQuat(const Quat& q) {
    // Decomposition of R = Ry * Rx * Rz: m[2][1] (column 2, row 1) = -sin(x).
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    const float sinX = glm::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sinX);
    float y = 0.0f;
    float z = 0.0f;
    if (std::abs(sinX) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold the roll into the yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)), wrapDegrees(glm::degrees(z))};
}

Quat quatLookRotation(const Vec3& forward, const Vec3& up) {
    const float length = glm::length(forward);
    if (length < 1e-6f) return kQuatIdentity;
    const Vec3 f = forward / length;
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) r = glm::cross(kForward, f);
    if (glm::length(r) < 1e-6f) r = kRight;
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    return glm::quat_cast(glm::mat3(r, u, f));
}

float signedAngleDegrees(const Vec3& from, const Vec3& to, const Vec3& axis) {
    const float lengths = glm::length(from) * glm::length(to);
    if (lengths < 1e-12f) return 0.0f;
    const float cosine = glm::clamp(glm::dot(from, to) / lengths, -1.0f, 1.0f);
    const float angle = glm::degrees(std::acos(cosine));
    // In the left-handed frame, cross(from, to) points along +axis for a turn to the right.
    return glm::dot(glm::cross(from, to), axis) < 0.0f ? -angle : angle;
}

}  // namespace ds
