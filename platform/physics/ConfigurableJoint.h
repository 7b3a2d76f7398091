#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/RigidBody.h"

namespace ds {

namespace detail {
struct JointState;
class PhysicsWorldAccess;
}  // namespace detail

/// A six-axis joint between the RigidBody on its own object and `connectedBody` (or the world
/// when empty), for the suspension of the computer cars' wheels: typically x and z locked, the
/// angular axes as the car needs, and y held by `yDrive`.
///
/// The joint frame sits at `anchor` (own object's local space) with x along `axis`, y along
/// `secondaryAxis` (made perpendicular to x) and z = x × y; the axes turn with the own body.
/// The joint takes its rest pose when it joins the world (the first step after both bodies are
/// in it): a drive pulls the anchor toward rest + `targetPosition` (joint frame, metres).
/// Motions and limits are applied each step; a change of `anchor`, the axes or
/// `connectedBody` rebuilds the joint, taking the current pose as the new rest pose.
/// Connected bodies do not collide with each other unless `enableCollision`.
class ConfigurableJoint : public Component {
    DS_COMPONENT(ConfigurableJoint)
public:
    ConfigurableJoint();
    ~ConfigurableJoint() override;

    Ref<RigidBody> connectedBody;
    Vec3 anchor{0.0f};
    Vec3 axis{1.0f, 0.0f, 0.0f};
    Vec3 secondaryAxis{0.0f, 1.0f, 0.0f};
    JointMotion xMotion = JointMotion::Free;
    JointMotion yMotion = JointMotion::Free;
    JointMotion zMotion = JointMotion::Free;
    JointMotion angularXMotion = JointMotion::Free;
    JointMotion angularYMotion = JointMotion::Free;
    JointMotion angularZMotion = JointMotion::Free;
    /// Metres either side of rest for Limited linear axes.
    float linearLimit = 0.0f;
    /// Degrees, for a Limited angular x axis.
    float lowAngularXLimit = 0.0f;
    float highAngularXLimit = 0.0f;
    /// Degrees either side of rest, for Limited angular y / z axes.
    float angularYLimit = 0.0f;
    float angularZLimit = 0.0f;
    /// Drives act on Free or Limited linear axes only.
    JointDrive xDrive;
    JointDrive yDrive;
    JointDrive zDrive;
    Vec3 targetPosition{0.0f};
    bool enableCollision = false;

    /// The own anchor's offset from rest along the joint axes, metres (0 while not in a world).
    Vec3 currentOffset() const;

    static void describe(TypeBuilder<ConfigurableJoint>& t);

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class detail::PhysicsWorldAccess;
    std::unique_ptr<detail::JointState> m_state;  // present while in a world
};

}  // namespace ds
