/*
 * Keeps local placement as the source of truth and works out world placement from it by climbing
 * the parent chain. Setters write a local value, then mark cached world values stale here and down
 * the tree; getters refresh a stale value on request and clear only its own bit. World setters
 * first convert through the parent, so they too end as local writes followed by invalidation.
 */
#include "platform/core/Transform.h"

#include <cmath>

#include "platform/core/SceneObject.h"

namespace ds {

namespace {
// A scale of zero inverts to 0 instead of infinity, so a flattened axis maps back to local 0.
float safeInverse(float v) { return std::abs(v) < 1e-12f ? 0.0f : 1.0f / v; }
}  // namespace

const Transform* Transform::parentTransform() const {
    const SceneObject* parent = m_owner->parent();
    return parent ? &parent->transform() : nullptr;
}

void Transform::invalidate(std::uint8_t own, std::uint8_t below) {
    m_stale |= own;
    ++m_changes;
    // Every descendant, stale already or not: a child's cached position does not go through
    // this one's cache, so a stale parent may have fresh children.
    const SceneObject& owner = *m_owner;
    for (std::size_t i = 0; i < owner.childCount(); ++i) owner.child(i).transform().invalidate(below, below);
}

void Transform::setLocalPosition(const Vec3& position) {
    m_localPosition = position;
    // Descendants keep their rotation and scale bits, since neither depends on where an ancestor
    // stands.
    invalidate(kPositionStale, kPositionStale);
}

void Transform::setLocalRotation(const Quat& rotation) {
    m_localRotation = glm::normalize(rotation);
    // Turning in place leaves this position valid but swings every descendant around it.
    invalidate(kRotationStale, kPositionStale | kRotationStale);
}

void Transform::setLocalEulerAngles(const Vec3& degrees) {
    m_localRotation = quatFromEulerDegrees(degrees);
    invalidate(kRotationStale, kPositionStale | kRotationStale);
}

void Transform::setLocalScale(const Vec3& scale) {
    m_localScale = scale;
    // Scaling also moves descendants: a child at local x 3 goes from 3 to 6 units away when this
    // scale goes from 1 to 2.
    invalidate(kScaleStale, kPositionStale | kScaleStale);
}

Vec3 Transform::position() const {
    if ((m_stale & kPositionStale) != 0) {
        const Transform* parent = parentTransform();
        m_worldPosition = parent ? parent->transformPoint(m_localPosition) : m_localPosition;
        m_stale &= static_cast<std::uint8_t>(~kPositionStale);
    }
    return m_worldPosition;
}

void Transform::setPosition(const Vec3& world) {
    const Transform* parent = parentTransform();
    setLocalPosition(parent ? parent->inverseTransformPoint(world) : world);
}

Quat Transform::rotation() const {
    if ((m_stale & kRotationStale) != 0) {
        const Transform* parent = parentTransform();
        m_worldRotation = parent ? parent->rotation() * m_localRotation : m_localRotation;
        m_stale &= static_cast<std::uint8_t>(~kRotationStale);
    }
    return m_worldRotation;
}

void Transform::setRotation(const Quat& world) {
    const Transform* parent = parentTransform();
    // Solves parent * local = world for local.
    m_localRotation = glm::normalize(parent ? glm::inverse(parent->rotation()) * world : world);
    invalidate(kRotationStale, kPositionStale | kRotationStale);
}

void Transform::setPositionAndRotation(const Vec3& world, const Quat& rotation) {
    const Transform* parent = parentTransform();
    m_localPosition = parent ? parent->inverseTransformPoint(world) : world;
    m_localRotation = glm::normalize(parent ? glm::inverse(parent->rotation()) * rotation : rotation);
    invalidate(kPositionStale | kRotationStale, kPositionStale | kRotationStale);
}

Vec3 Transform::lossyScale() const {
    if ((m_stale & kScaleStale) != 0) {
        const Transform* parent = parentTransform();
        m_worldScale = parent ? parent->lossyScale() * m_localScale : m_localScale;
        m_stale &= static_cast<std::uint8_t>(~kScaleStale);
    }
    return m_worldScale;
}

Vec3 Transform::transformPoint(const Vec3& local) const {
    // Scale, then rotation, then translation: with scale 2, no rotation and position (5,0,0), the
    // point (1,0,0) lands on (7,0,0).
    const Vec3 inParent = m_localPosition + m_localRotation * (m_localScale * local);
    const Transform* parent = parentTransform();
    return parent ? parent->transformPoint(inParent) : inParent;
}

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    const Transform* parent = parentTransform();
    // Ancestors are undone first, from the root down; then this level's steps in reverse order: (7
    // - 5) / 2 gives back 1.
    const Vec3 inParent = parent ? parent->inverseTransformPoint(world) : world;
    const Vec3 unrotated = glm::inverse(m_localRotation) * (inParent - m_localPosition);
    return unrotated * Vec3(safeInverse(m_localScale.x), safeInverse(m_localScale.y), safeInverse(m_localScale.z));
}

void Transform::rotate(const Vec3& axis, float degrees) {
    const float length = glm::length(axis);
    // An axis without length has no direction, and dividing by it would spoil the rotation.
    if (length < 1e-12f) return;
    // Multiplying on the left applies the turn after the current rotation, which makes the axis a
    // world one.
    setRotation(glm::angleAxis(glm::radians(degrees), axis / length) * rotation());
}

void Transform::lookAt(const Vec3& target, const Vec3& up) {
    setRotation(quatLookRotation(target - position(), up));
}

}  // namespace ds
