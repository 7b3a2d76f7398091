#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace ds {

class RigidBody;
struct TriangleMesh;

namespace detail {
struct ColliderState;
class PhysicsWorldAccess;

/// What a collider kind tells the world about its shape (local to the collider's object).
struct ShapeSpec {
    enum class Kind { Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::Box;
    Vec3 center{0.0f};
    Vec3 size{1.0f};       ///< box: full edge lengths
    float radius = 0.5f;   ///< sphere, capsule
    float height = 2.0f;   ///< capsule: end to end, caps included
    int direction = 1;     ///< capsule axis: 0 x, 1 y, 2 z
    const TriangleMesh* mesh = nullptr;
};
}  // namespace detail

/// Base of the collider kinds (box, sphere, capsule, static triangle mesh). A collider belongs
/// to the nearest enabled RigidBody on its object or above it (a compound body); with none
/// above it is static. Its tag and layer are those of its object. A trigger reports
/// onTriggerEnter/onTriggerExit instead of colliding.
///
/// Fields may be changed at any time; the world picks the changes up at the start of the next
/// step (shape sizes and the object's world scale included). Enabling, disabling, activating
/// or destroying a collider adds it to or removes it from the world at once; removal ends its
/// contacts without exit events.
class Collider : public Component {
    DS_COMPONENT(Collider)
public:
    Collider();
    ~Collider() override;

    bool isTrigger = false;

    /// The body this collider moves with, or nullptr when it is static (or not in a world).
    RigidBody* attachedRigidbody() const;
    /// The point of the collider nearest to `worldPoint` (the point itself when inside). For a
    /// mesh, the nearest point of its triangles (linear in their number).
    Vec3 closestPoint(const Vec3& worldPoint) const;
    /// True when `worldPoint` lies inside the collider's volume (never for a mesh).
    bool containsPoint(const Vec3& worldPoint) const;

    const std::string& tag() const;
    bool compareTag(std::string_view tag) const;

    static void describe(TypeBuilder<Collider>& t);

    /// The shape as the world builds it; for the physics layer.
    virtual detail::ShapeSpec shapeSpec() const = 0;
    /// True when shapeSpec() would give `built` (a shape this collider described before), read from
    /// the fields without describing it again: the world asks every collider at every step.
    virtual bool hasShape(const detail::ShapeSpec& built) const = 0;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class detail::PhysicsWorldAccess;
    std::unique_ptr<detail::ColliderState> m_state;  // present while in a world
};

}  // namespace ds
