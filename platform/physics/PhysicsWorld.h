#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/Math.h"
#include "platform/core/Scene.h"

namespace ds {

namespace detail {
struct WorldImpl;
class PhysicsWorldAccess;
}  // namespace detail

/// The physics world of one scene (on Bullet): made on first use by the scene's first body,
/// collider, joint or query, and destroyed with the scene. The frame loop calls simulate() and
/// deliverEvents() once per fixed step.
///
/// Each step: apply changed fields and teleports, the joint drives and the forces of the step;
/// advance the world by one step; write body poses into the transforms; compare this step's
/// contact pairs with the last step's. deliverEvents() then calls onTriggerEnter / onTriggerExit
/// / onCollisionEnter on the active and enabled components of each collider's own object and,
/// when different, of its body's object, pair by pair in the creation order of the colliders
/// (lower first), the lower side first. Solid pairs report only their start; trigger pairs
/// report start and end. Same seed and inputs give the same run, bit for bit, on one machine.
class PhysicsWorld final : public PhysicsHook {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The scene's world, made and installed when the scene has none.
    static PhysicsWorld& of(Scene& scene);
    /// The scene's world when it has one.
    static PhysicsWorld* find(const Scene& scene);

    void simulate(float stepSeconds) override;
    void deliverEvents() override;

    static constexpr Vec3 kDefaultGravity{0.0f, -9.81f, 0.0f};
    /// This world's gravity, m/s²; every world starts with kDefaultGravity, and a change takes
    /// effect at the next step. Worlds share nothing, so one scene's (or test's) setting never
    /// reaches another.
    Vec3 gravity() const;
    void setGravity(const Vec3& metresPerSecondSquared);

    /// Steps simulated since the world was made.
    std::uint64_t stepCount() const;
    std::size_t bodyCount() const;
    std::size_t colliderCount() const;

    /// Rays find what they may touch through an index of their own (on by default); off, they
    /// walk Bullet's whole broadphase. Both answer the same, bit for bit: off is the reference
    /// that tests and benchmarks hold the index to.
    void setRayIndexEnabled(bool enabled);
    bool rayIndexEnabled() const;

private:
    friend class detail::PhysicsWorldAccess;
    std::unique_ptr<detail::WorldImpl> m_impl;
};

}  // namespace ds
