/*
 * Ties a collider's registration with the physics state to its enabled time, and answers point
 * queries from geometry alone. The queries ask the derived class for its shapeSpec() and combine
 * it with the current transform, so they do not read the registered state. Spheres, capsules and
 * meshes are measured in world space, boxes in local space. For the solid shapes, a point inside
 * is its own closest point; a mesh is treated as a bare surface.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsState.h"

namespace ds {

DS_DEFINE_COMPONENT(Collider, Component)

void Collider::describe(TypeBuilder<Collider>& t) { t.field("isTrigger", &Collider::isTrigger); }

Collider::Collider() = default;
// Also covers a collider destroyed while enabled. It may run after onDisable() has already
// unregistered the collider.
Collider::~Collider() { detail::unregisterCollider(*this); }

void Collider::onEnable() { detail::registerCollider(*this); }
void Collider::onDisable() { detail::unregisterCollider(*this); }

RigidBody* Collider::attachedRigidbody() const {
    if (!m_state || m_state->world == nullptr) return nullptr;
    // Comes before the body is read, since the refresh may change which body this collider belongs
    // to. A collider without a world or a body gives null.
    detail::refreshStructure(*m_state->world);
    return m_state->body ? m_state->body->owner : nullptr;
}

const std::string& Collider::tag() const { return object().tag(); }
bool Collider::compareTag(std::string_view tag) const { return object().compareTag(tag); }

namespace {

Vec3 absVec(const Vec3& v) { return Vec3(std::abs(v.x), std::abs(v.y), std::abs(v.z)); }

Vec3 closestOnSegment(const Vec3& a, const Vec3& b, const Vec3& p) {
    const Vec3 ab = b - a;
    const float length2 = glm::dot(ab, ab);
    // Both ends coincide when a capsule is no longer than its two caps; returning here avoids
    // dividing by zero.
    if (length2 <= 0.0f) return a;
    const float s = std::clamp(glm::dot(p - a, ab) / length2, 0.0f, 1.0f);
    return a + ab * s;
}

// Closest point on triangle abc to p (regions of the triangle's Voronoi diagram).
Vec3 closestOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
    // The dot products d1 to d6 place p along ab and ac as seen from each corner; their signs pick
    // the corner, edge or face nearest to p.
    const Vec3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f) return a;
    const Vec3 bp = p - b;
    const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    // Edge ab. With a = (0, 0, 0), b = (4, 0, 0), c = (0, 4, 0) and p = (1, -2, 0), d1 = 4, d3 =
    // -12 and vc = -128, so the result lies 4 / 16 along ab, at (1, 0, 0).
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return a + ab * (d1 / (d1 - d3));
    const Vec3 cp = p - c;
    const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f) {
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    }
    // Over the face, va, vb and vc are the corners' weights before scaling to a sum of 1. In the
    // same triangle, p = (1, 1, 0) gives 128, 64 and 64, hence a quarter of ab plus a quarter of
    // ac.
    const float denominator = 1.0f / (va + vb + vc);
    return a + ab * (vb * denominator) + ac * (vc * denominator);
}

// The world-space centres of the two caps; the capsule is every point within radius of the segment
// between them.
struct CapsuleAxis {
    Vec3 a, b;
    float radius;
};

CapsuleAxis capsuleAxis(const Transform& t, const detail::ShapeSpec& desc) {
    const int axis = std::clamp(desc.direction, 0, 2);
    const Vec3 s = absVec(t.lossyScale());
    // The larger scale of the two axes across the capsule, so its section stays round. For
    // direction 1 these are z and x.
    const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    const float radius = std::abs(desc.radius) * across;
    // Half the distance between cap centres: height 2 and radius 0.5 give 0.5 at scale 1, or 1.5
    // when only the long axis is doubled. The floor of 0 turns a too short capsule into a sphere.
    const float half = std::max(std::abs(desc.height) * s[axis] * 0.5f - radius, 0.0f);
    Vec3 direction(0.0f);
    direction[axis] = 1.0f;
    const Vec3 centre = t.transformPoint(desc.center);
    const Vec3 worldAxis = t.rotation() * direction;
    return {centre - worldAxis * half, centre + worldAxis * half, radius};
}

}  // namespace

bool Collider::containsPoint(const Vec3& worldPoint) const {
    const detail::ShapeSpec desc = shapeSpec();
    const Transform& t = transform();
    switch (desc.kind) {
    case detail::ShapeSpec::Kind::Box: {
        // Going to local space undoes the object's scale, so the size is used unscaled. Points on
        // a face count as inside.
        const Vec3 local = t.inverseTransformPoint(worldPoint) - desc.center;
        const Vec3 half = 0.5f * absVec(desc.size);
        return std::abs(local.x) <= half.x && std::abs(local.y) <= half.y && std::abs(local.z) <= half.z;
    }
    case detail::ShapeSpec::Kind::Sphere: {
        const Vec3 s = absVec(t.lossyScale());
        // The largest axis scale applies all round, so uneven scaling still gives a sphere.
        const float radius = std::abs(desc.radius) * std::max({s.x, s.y, s.z});
        return glm::length(worldPoint - t.transformPoint(desc.center)) <= radius;
    }
    case detail::ShapeSpec::Kind::Capsule: {
        const CapsuleAxis c = capsuleAxis(t, desc);
        return glm::length(worldPoint - closestOnSegment(c.a, c.b, worldPoint)) <= c.radius;
    }
    case detail::ShapeSpec::Kind::Mesh: return false;
    }
    return false;
}

Vec3 Collider::closestPoint(const Vec3& worldPoint) const {
    const detail::ShapeSpec desc = shapeSpec();
    const Transform& t = transform();
    switch (desc.kind) {
    case detail::ShapeSpec::Kind::Box: {
        const Vec3 local = t.inverseTransformPoint(worldPoint) - desc.center;
        const Vec3 half = 0.5f * absVec(desc.size);
        return t.transformPoint(desc.center + glm::clamp(local, -half, half));
    }
    case detail::ShapeSpec::Kind::Sphere: {
        const Vec3 s = absVec(t.lossyScale());
        const float radius = std::abs(desc.radius) * std::max({s.x, s.y, s.z});
        const Vec3 centre = t.transformPoint(desc.center);
        const Vec3 offset = worldPoint - centre;
        const float distance = glm::length(offset);
        // The division is reached only when distance exceeds a radius that is not negative, so it
        // cannot be by zero.
        return distance <= radius ? worldPoint : centre + offset * (radius / distance);
    }
    case detail::ShapeSpec::Kind::Capsule: {
        const CapsuleAxis c = capsuleAxis(t, desc);
        const Vec3 onAxis = closestOnSegment(c.a, c.b, worldPoint);
        const Vec3 offset = worldPoint - onAxis;
        const float distance = glm::length(offset);
        return distance <= c.radius ? worldPoint : onAxis + offset * (c.radius / distance);
    }
    case detail::ShapeSpec::Kind::Mesh: {
        if (desc.mesh == nullptr || desc.mesh->triangleCount() == 0) return worldPoint;
        const TriangleMesh& mesh = *desc.mesh;
        float best = std::numeric_limits<float>::max();
        Vec3 nearest = worldPoint;
        // Visits each triangle, so the cost grows with the mesh. Corners go to world space first,
        // because uneven scale can change which point is nearest. Leftover indices that do not
        // fill a triangle are ignored.
        for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            const std::uint32_t ia = mesh.indices[i], ib = mesh.indices[i + 1], ic = mesh.indices[i + 2];
            if (ia >= mesh.positions.size() || ib >= mesh.positions.size() || ic >= mesh.positions.size()) continue;
            const Vec3 q = closestOnTriangle(worldPoint, t.transformPoint(mesh.positions[ia]),
                                             t.transformPoint(mesh.positions[ib]), t.transformPoint(mesh.positions[ic]));
            // Squared distances order the candidates the same way and save a square root.
            const float d = glm::dot(q - worldPoint, q - worldPoint);
            if (d < best) {
                best = d;
                nearest = q;
            }
        }
        return nearest;
    }
    }
    return worldPoint;
}

}  // namespace ds
