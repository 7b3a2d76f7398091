/*
 * Turns the engine's live, enabled, non-trigger colliders into shapes for a debug view. The
 * collect pass walks every object and its components, has describe() fill in the geometry, then
 * adds the object, role and group. Nothing is cached, so each call reflects the scene as it
 * stands. Registering an instance as an engine service makes it available as a DebugShapeSource.
 */
#include "platform/colliderview/ColliderShapes.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"

namespace ds {

namespace {

// Points are scaled first, then rotated, then moved, so the scale acts along the object's own
// axes.
Mat4 placementOf(const Transform& t, bool withScale) {
    Mat4 m = glm::translate(Mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    return withScale ? glm::scale(m, t.lossyScale()) : m;
}

/// The shape of one collider; false for a kind with nothing to draw.
bool describe(const Collider& collider, DebugShape& shape) {
    const Transform& t = collider.object().transform();
    if (const auto* b = dynamic_cast<const BoxCollider*>(&collider)) {
        shape.kind = DebugShape::Kind::Box;
        // Translating after the scale keeps the center in local units: center x 1 under scale 2
        // lands 2 from the object, before rotation.
        shape.pose = glm::translate(placementOf(t, true), b->center);
        shape.size = b->size;
    } else if (const auto* s = dynamic_cast<const SphereCollider*>(&collider)) {
        // A sphere stays round: the physics scales its radius by the largest axis of the scale.
        const Vec3 scale = t.lossyScale();
        // Absolute values keep a mirrored object's radius positive: scale (-3, 1, 2) gives 3, so
        // radius 0.5 becomes 1.5.
        const float largest = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
        shape.kind = DebugShape::Kind::Sphere;
        // The pose leaves scale out because the radius already includes it, so the center has to
        // be scaled by hand.
        shape.pose = glm::translate(placementOf(t, false), s->center * scale);
        shape.radius = s->radius * largest;
    } else if (const auto* c = dynamic_cast<const CapsuleCollider*>(&collider)) {
        shape.kind = DebugShape::Kind::Capsule;
        shape.pose = glm::translate(placementOf(t, true), c->center);
        shape.radius = c->radius;
        shape.height = c->height;
        shape.axis = c->direction;
    } else if (const auto* m = dynamic_cast<const MeshCollider*>(&collider)) {
        if (!m->sharedMesh) return false;
        shape.kind = DebugShape::Kind::Mesh;
        shape.pose = placementOf(t, true);
        shape.owner = m->sharedMesh;
        shape.positions = m->sharedMesh->positions;
        shape.indices = m->sharedMesh->indices;
    } else {
        return false;
    }
    return true;
}

}  // namespace

void ColliderShapes::collect(const Engine& engine, std::vector<DebugShape>& out) const {
    for (const SceneObject* object : engine.allObjects()) {
        if (!object->activeInHierarchy() || object->isDestroying()) continue;
        for (const auto& owned : object->components()) {
            const auto* collider = dynamic_cast<const Collider*>(owned.get());
            if (collider == nullptr || collider->isDestroying() || !collider->enabled()) continue;
            if (collider->isTrigger) continue;
            // Made anew for each collider, so fields that describe() leaves alone keep their
            // defaults.
            DebugShape shape;
            if (!describe(*collider, shape)) continue;
            shape.object = object;
            // Tested before the body, so a mesh is a surface even when a rigid body carries it,
            // and its group stays at the default.
            if (shape.kind == DebugShape::Kind::Mesh) {
                shape.role = DebugShape::Role::Surface;
            } else if (const RigidBody* body = collider->attachedRigidbody()) {
                shape.role = shape.kind == DebugShape::Kind::Sphere ? DebugShape::Role::Wheel : DebugShape::Role::Body;
                // Colliders attached to one body get the same group number, even when they sit on
                // different objects.
                shape.group = body->object().creationOrder();
            }
            out.push_back(std::move(shape));
        }
    }
}

void showCollidersInDebugView(Engine& engine) {
    engine.services().own<DebugShapeSource>(std::make_unique<ColliderShapes>());
}

}  // namespace ds
