#include "platform/core/Transform.h"

#include <cmath>

#include "platform/core/SceneObject.h"

namespace ds {

namespace {
float safeInverse(float v) { return std::abs(v) < 1e-12f ? 0.0f : 1.0f / v; }
}  // namespace

const Transform* Transform::parentTransform() const {
    const SceneObject* parent = m_owner->parent();
    return parent ? &parent->transform() : nullptr;
}

Vec3 Transform::position() const {
    const Transform* parent = parentTransform();
    return parent ? parent->transformPoint(m_localPosition) : m_localPosition;
}

void Transform::setPosition(const Vec3& world) {
    const Transform* parent = parentTransform();
    m_localPosition = parent ? parent->inverseTransformPoint(world) : world;
}

Quat Transform::rotation() const {
    const Transform* parent = parentTransform();
    return parent ? parent->rotation() * m_localRotation : m_localRotation;
}

void Transform::setRotation(const Quat& world) {
    const Transform* parent = parentTransform();
    m_localRotation = glm::normalize(parent ? glm::inverse(parent->rotation()) * world : world);
}

Vec3 Transform::lossyScale() const {
    const Transform* parent = parentTransform();
    return parent ? parent->lossyScale() * m_localScale : m_localScale;
}

Vec3 Transform::transformPoint(const Vec3& local) const {
    const Vec3 inParent = m_localPosition + m_localRotation * (m_localScale * local);
    const Transform* parent = parentTransform();
    return parent ? parent->transformPoint(inParent) : inParent;
}

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    const Transform* parent = parentTransform();
    const Vec3 inParent = parent ? parent->inverseTransformPoint(world) : world;
    const Vec3 unrotated = glm::inverse(m_localRotation) * (inParent - m_localPosition);
    return unrotated * Vec3(safeInverse(m_localScale.x), safeInverse(m_localScale.y), safeInverse(m_localScale.z));
}

void Transform::rotate(const Vec3& axis, float degrees) {
    const float length = glm::length(axis);
    if (length < 1e-12f) return;
    setRotation(glm::angleAxis(glm::radians(degrees), axis / length) * rotation());
}

void Transform::lookAt(const Vec3& target, const Vec3& up) {
    setRotation(quatLookRotation(target - position(), up));
}

}  // namespace ds
