#pragma once

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Reflection.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

namespace ds {

/// Result of a ray cast. A miss is the empty record: no collider, zero point, zero normal and
/// distance 0.
struct RaycastHit {
    Vec3 point{0.0f};     ///< world
    Vec3 normal{0.0f};    ///< unit surface normal at the point, facing the ray's origin side
    float distance = 0.0f;  ///< metres from the origin along the ray
    Ref<Collider> collider;
    Ref<RigidBody> rigidbody;  ///< the collider's body; empty for a static collider
    bool isHit = false;

    explicit operator bool() const { return isHit; }
};

/// Lets a component list a hit record among its fields: read as its point, never authored.
template <>
struct FieldTraits<RaycastHit> {
    static constexpr FieldKind kind = FieldKind::Vector;
    static void read(const RaycastHit& v, FieldReading& r) { r.vector = Vec4(v.point, 0.0f); }
    static Status apply(RaycastHit&, const nlohmann::json&, const SettingsContext&) {
        return Error{"a ray-hit record is set by ray casts, not by data"};
    }
};

}  // namespace ds
