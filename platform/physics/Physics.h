#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/RaycastHit.h"

namespace ds {

class Engine;

/// Queries over the physics world of an engine's active scene, and that world's gravity. The
/// engine is passed in (a component gives its own `engine()`), so two engines in one process
/// never see each other's colliders. Queries see the poses
/// of the last world step (and colliders added since, at their current place). A collider on a
/// layer outside `layerMask` is not seen; `triggers` says whether trigger colliders are.
/// A ray that starts inside a collider does not report that collider. Not to be called from
/// inside PhysicsWorld::simulate.
class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    /// The nearest hit within `maxDistance` along `direction` (need not be unit length; a zero
    /// direction misses). A miss returns the empty record.
    static RaycastHit raycast(Engine& engine, const Vec3& origin, const Vec3& direction,
                              float maxDistance = kInfinity, std::uint32_t layerMask = kDefaultRaycastLayers,
                              QueryTriggers triggers = QueryTriggers::Collide);
    /// Every collider the ray passes into, nearest first.
    static std::vector<RaycastHit> raycastAll(Engine& engine, const Vec3& origin, const Vec3& direction,
                                              float maxDistance = kInfinity,
                                              std::uint32_t layerMask = kDefaultRaycastLayers,
                                              QueryTriggers triggers = QueryTriggers::Collide);

    /// Colliders overlapping the sphere, in creation order.
    static std::vector<Ref<Collider>> overlapSphere(Engine& engine, const Vec3& center, float radius,
                                                    std::uint32_t layerMask = kAllLayers,
                                                    QueryTriggers triggers = QueryTriggers::Collide);
    /// The same into a caller's buffer, allocation-free: returns how many were found (at most
    /// results.size(); the first ones in creation order are kept).
    static std::size_t overlapSphere(Engine& engine, const Vec3& center, float radius, std::span<Ref<Collider>> results,
                                     std::uint32_t layerMask = kAllLayers,
                                     QueryTriggers triggers = QueryTriggers::Collide);

    /// The point of `collider` nearest to `point` (the point itself when inside).
    static Vec3 closestPoint(const Collider& collider, const Vec3& point);

    /// Gravity of the engine's active scene's world, m/s² (see PhysicsWorld::gravity); the
    /// default (0, −9.81, 0) while that scene has no world yet.
    static Vec3 gravity(const Engine& engine);
    static void setGravity(Engine& engine, const Vec3& metresPerSecondSquared);
};

}  // namespace ds
