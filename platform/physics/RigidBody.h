#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/PhysicsTypes.h"

namespace ds {

namespace detail {
struct BodyState;
class PhysicsWorldAccess;
}  // namespace detail

/// A rigid body moved by the scene's physics world. Its colliders are those on its object and on
/// descendants up to the next RigidBody below (a compound body); a body without colliders still
/// moves. After each world step the body writes its pose into its object's transform; setting
/// the transform by hand teleports the body at the start of the next step (velocity kept).
///
/// Fields may be changed at any time, every step if need be; the world applies them at the start
/// of the next step. `centerOfMass` is cheap to change (no shape is rebuilt); the inertia tensor
/// is that of a solid box filling the colliders' bounds and does not move with it.
///
/// Drag is a per-step decay of velocity: v ← v / (1 + drag · dt), and ω ← ω / (1 + angularDrag · dt),
/// applied after the step's forces and before contacts are solved.
///
/// Forces added while the body is kinematic (or not in a world) are dropped, never kept for
/// when it turns dynamic. Turning dynamic starts the body at rest. Bodies never sleep.
class RigidBody : public Component {
    DS_COMPONENT(RigidBody)
public:
    RigidBody();
    ~RigidBody() override;

    float mass = 1.0f;           ///< kg, at least 1e-4
    float drag = 0.0f;           ///< 1/s, see the decay formula above
    float angularDrag = 0.05f;   ///< 1/s
    bool useGravity = true;
    /// Moved only by the transform, movePosition and moveRotation; pushes dynamic bodies but is
    /// not pushed, and forces on it are dropped. movePosition / moveRotation sweep it there (it
    /// moves with the matching velocity for the step); setting the transform jumps it at rest.
    bool isKinematic = false;
    /// In the object's local space (scaled like a point of the object), metres.
    Vec3 centerOfMass{0.0f};

    /// Velocity of the centre of mass, m/s, world space.
    Vec3 velocity() const;
    void setVelocity(const Vec3& metresPerSecond);
    /// World space, radians per second; along +y is a yaw to the right.
    Vec3 angularVelocity() const;
    void setAngularVelocity(const Vec3& radiansPerSecond);

    /// World-space force through the centre of mass.
    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    /// A force in the body's local axes.
    void addRelativeForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    /// World-space force acting at a world point: also turns the body by (point − centre) × force.
    void addForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
    /// World-space torque, N·m in Force mode; along +y yaws to the right.
    void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

    /// The object's world position and rotation.
    Vec3 position() const;
    Quat rotation() const;
    /// Moves the body to the pose in the next step: a kinematic body sweeps there (pushing
    /// dynamic ones and reporting its velocity), a dynamic one is teleported.
    void movePosition(const Vec3& worldPosition);
    void moveRotation(const Quat& worldRotation);

    Vec3 worldCenterOfMass() const;
    /// Velocity of the body's material at a world point, m/s.
    Vec3 getPointVelocity(const Vec3& worldPoint) const;
    /// Velocity of the body's material at a point in the object's local space.
    Vec3 getRelativePointVelocity(const Vec3& localPoint) const;

    static void describe(TypeBuilder<RigidBody>& t);

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class detail::PhysicsWorldAccess;
    std::unique_ptr<detail::BodyState> m_state;  // present while in a world
};

}  // namespace ds
