#pragma once

#include <cstdint>

#include "platform/core/Math.h"

namespace ds {

class SceneObject;

/// Placement of a scene object: local position, rotation and scale relative to its parent.
/// World values are derived on request and cached until this transform, an ancestor's or the
/// parent changes; a cached value is bit for bit the one a fresh derivation gives.
class Transform {
public:
    explicit Transform(SceneObject& owner) : m_owner(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    const Vec3& localPosition() const { return m_localPosition; }
    void setLocalPosition(const Vec3& position);
    const Quat& localRotation() const { return m_localRotation; }
    void setLocalRotation(const Quat& rotation);
    const Vec3& localScale() const { return m_localScale; }
    void setLocalScale(const Vec3& scale);
    Vec3 localEulerAngles() const { return eulerDegreesFromQuat(m_localRotation); }
    void setLocalEulerAngles(const Vec3& degrees);

    Vec3 position() const;
    void setPosition(const Vec3& world);
    Quat rotation() const;
    void setRotation(const Quat& world);
    Vec3 eulerAngles() const { return eulerDegreesFromQuat(rotation()); }
    void setEulerAngles(const Vec3& degrees) { setRotation(quatFromEulerDegrees(degrees)); }
    /// Both world values at once, with one pass over the descendants; the same result as
    /// setPosition followed by setRotation.
    void setPositionAndRotation(const Vec3& world, const Quat& rotation);
    /// Product of the scales up the hierarchy (exact without rotated non-uniform parents).
    Vec3 lossyScale() const;

    /// Goes up whenever the world placement may have changed (a local change here or above,
    /// or a new parent): an observer that saw the same count before knows nothing moved,
    /// without reading the placement. Setting a value equal to the old one counts too.
    std::uint32_t changeCount() const { return m_changes; }

    Vec3 forward() const { return rotation() * kForward; }
    Vec3 right() const { return rotation() * kRight; }
    Vec3 up() const { return rotation() * kUp; }

    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(const Vec3& world) const { return glm::inverse(rotation()) * world; }

    /// Turns about `axis` (world space) by `degrees`.
    void rotate(const Vec3& axis, float degrees);
    /// Turns so that forward points at `target`.
    void lookAt(const Vec3& target, const Vec3& up = kUp);

    SceneObject& object() const { return *m_owner; }

private:
    friend class SceneObject;

    // Which cached world values are stale.
    static constexpr std::uint8_t kPositionStale = 1;
    static constexpr std::uint8_t kRotationStale = 2;
    static constexpr std::uint8_t kScaleStale = 4;
    static constexpr std::uint8_t kAllStale = kPositionStale | kRotationStale | kScaleStale;

    const Transform* parentTransform() const;
    /// Marks `own` stale here and `below` stale in every descendant. Called on every local
    /// change and when the object moves to another parent.
    void invalidate(std::uint8_t own, std::uint8_t below);

    SceneObject* m_owner;
    Vec3 m_localPosition{0.0f};
    Quat m_localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 m_localScale{1.0f};
    mutable Vec3 m_worldPosition{0.0f};
    mutable Quat m_worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
    mutable Vec3 m_worldScale{1.0f};
    mutable std::uint8_t m_stale = kAllStale;
    std::uint32_t m_changes = 0;
};

}  // namespace ds
