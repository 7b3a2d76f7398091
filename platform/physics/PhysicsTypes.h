#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

// Conventions of the physics layer, the same everywhere in the game:
// - Frame: +x right, +y up, +z forward (left-handed). A positive rotation about +y turns +z
//   toward +x: the nose to the right, seen from above.
// - Units: metres, seconds, kilograms, newtons. Angles of authored fields are in degrees;
//   angular velocities and torques are vectors along the rotation axis, angular velocity in
//   radians per second. The sense of an angular vector follows the frame's rule above: a
//   torque or angular velocity along +y yaws to the right.
// - One world step is Time::kFixedDeltaTime (0.02 s); forces added between steps act in the
//   next one and are then gone.

namespace ds {

/// How addForce and addTorque interpret their vector (Δv after one step of length dt).
enum class ForceMode {
    Force,          ///< newtons (newton-metres): Δv = F / m · dt; Δω = I⁻¹ τ · dt
    Acceleration,   ///< m/s² (rad/s²), mass ignored: Δv = a · dt
    Impulse,        ///< N·s: Δv = J / m, at once in the next step
    VelocityChange  ///< m/s (rad/s), mass ignored: Δv = v
};

/// Whether a query reports trigger colliders.
enum class QueryTriggers { Ignore, Collide };

/// Layer 2 is "ignore ray cast": content puts volumes that rays must not see there.
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
/// The default ray query: every layer but kIgnoreRaycastLayer.
inline constexpr std::uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);

/// How a joint treats one of its six axes.
enum class JointMotion { Locked, Limited, Free };
std::span<const std::string_view> enumNames(JointMotion);

/// A spring-damper drive along one joint axis: force = spring · (target − offset) − damper ·
/// relative speed, its spring part held within ±maximumForce. It is solved together with the
/// contacts, so a body at rest sits exactly load / spring from its target. A spring too stiff
/// for the fixed step (ω = √(spring / m) above 1 / dt, m the joined bodies' reduced mass) is
/// softened to ω·dt = 1, and a damper to at most m / dt, so that it stays stable.
struct JointDrive {
    float positionSpring = 0.0f;  ///< N/m
    float positionDamper = 0.0f;  ///< N·s/m
    float maximumForce = std::numeric_limits<float>::max();  ///< N

    /// The stiffest spring (N/m) and the strongest damper (N·s/m) a drive acts with between bodies
    /// whose inverse masses add up to `inverseMass` (1/kg), at the fixed step `dt`: a drive authored
    /// above either is held to it.
    static float stiffestSpring(float inverseMass, float dt);
    static float strongestDamper(float inverseMass, float dt);
};

/// Data files give a drive as [spring, damper, maximumForce] or as an object with those names.
template <>
struct FieldTraits<JointDrive> {
    static constexpr FieldKind kind = FieldKind::Vector;
    static void read(const JointDrive& v, FieldReading& r) {
        r.vector = Vec4(v.positionSpring, v.positionDamper, v.maximumForce, 0.0f);
    }
    static Status apply(JointDrive& v, const nlohmann::json& j, const SettingsContext& context);
};

}  // namespace ds
