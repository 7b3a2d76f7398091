#include "platform/physics/RayIndex.h"

#include <algorithm>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <LinearMath/btAabbUtil2.h>

namespace ds::detail {

namespace {

// Leaves of up to this many objects: below it the tree's own tests cost more than they spare.
constexpr int kLeafSize = 4;
// Scenery wider than this (the ground, the road, its walls: each spans the map) is met by
// nearly every ray; in the tree it would make every node it shares as wide, so it is tested
// on its own.
constexpr btScalar kWideScenery = 200.0f;

const btDbvtVolume& volumeOf(const btCollisionObject& object) {
    return static_cast<const btDbvtProxy*>(object.getBroadphaseHandle())->leaf->volume;
}

// Static scenery that sleeps is never refreshed by Bullet: its broadphase volume changes only
// when the world moves it (and invalidates the index), or shrinks to its exact bounds when
// Bullet files it among the fixed objects.
bool isSleepingScenery(const btCollisionObject& object) {
    const int flags = object.getCollisionFlags();
    return (flags & btCollisionObject::CF_STATIC_OBJECT) != 0 &&
           (flags & btCollisionObject::CF_KINEMATIC_OBJECT) == 0 && object.getActivationState() == ISLAND_SLEEPING;
}

/// Bullet's ray against a box, set up exactly as its broadphase ray test sets it up.
struct Ray {
    btVector3 from;
    btVector3 inverse;
    unsigned int signs[3];
    btScalar lambdaMax;

    Ray(const btVector3& rayFrom, const btVector3& rayTo) : from(rayFrom) {
        btVector3 dir = rayTo - rayFrom;
        dir.normalize();
        for (int i = 0; i < 3; ++i) {
            inverse[i] = dir[i] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[i];
            signs[i] = inverse[i] < 0.0;
        }
        lambdaMax = dir.dot(rayTo - rayFrom);
    }
    bool crosses(const btVector3& min, const btVector3& max) const {
        const btVector3 bounds[2] = {min, max};
        btScalar tmin = 1.0f;
        return btRayAabb2(from, inverse, signs, bounds, tmin, 0.0f, lambdaMax);
    }
};

}  // namespace

void RayIndex::rebuild(const btCollisionWorld& world) {
    m_dynamic.clear();
    m_statics.clear();
    const btCollisionObjectArray& objects = world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        btCollisionObject* object = objects[i];
        if (object->getBroadphaseHandle() == nullptr) continue;
        if (!isSleepingScenery(*object)) {
            m_dynamic.push_back(object);
            continue;
        }
        const btDbvtVolume& v = volumeOf(*object);
        const btVector3 extent = v.Maxs() - v.Mins();
        (extent[extent.maxAxis()] > kWideScenery ? m_dynamic : m_statics).push_back(object);
    }
    m_nodes.clear();
    if (!m_statics.empty()) build(0, static_cast<int>(m_statics.size()));
    m_objectCount = objects.size();
    m_valid = true;
}

// Splits at the median of the longer axis' centres; returns the node's index.
int RayIndex::build(int begin, int end) {
    const int index = static_cast<int>(m_nodes.size());
    m_nodes.push_back(Node{});
    btVector3 min = volumeOf(*m_statics[static_cast<std::size_t>(begin)]).Mins();
    btVector3 max = volumeOf(*m_statics[static_cast<std::size_t>(begin)]).Maxs();
    for (int i = begin + 1; i < end; ++i) {
        const btDbvtVolume& v = volumeOf(*m_statics[static_cast<std::size_t>(i)]);
        min.setMin(v.Mins());
        max.setMax(v.Maxs());
    }
    m_nodes[static_cast<std::size_t>(index)].min = min;
    m_nodes[static_cast<std::size_t>(index)].max = max;
    if (end - begin <= kLeafSize) {
        m_nodes[static_cast<std::size_t>(index)].first = begin;
        m_nodes[static_cast<std::size_t>(index)].count = end - begin;
        return index;
    }
    const int axis = (max - min).maxAxis();
    const int middle = begin + (end - begin) / 2;
    auto centre = [axis](const btCollisionObject* o) {
        const btDbvtVolume& v = volumeOf(*o);
        return v.Mins()[axis] + v.Maxs()[axis];
    };
    std::nth_element(m_statics.begin() + begin, m_statics.begin() + middle, m_statics.begin() + end,
                     [&](const btCollisionObject* a, const btCollisionObject* b) { return centre(a) < centre(b); });
    build(begin, middle);
    const int second = build(middle, end);
    m_nodes[static_cast<std::size_t>(index)].first = second;
    return index;
}

const std::vector<btCollisionObject*>& RayIndex::candidates(const btCollisionWorld& world, const btVector3& from,
                                                             const btVector3& to) {
    if (!m_valid || m_objectCount != world.getNumCollisionObjects()) rebuild(world);
    m_found.clear();
    const Ray ray(from, to);
    for (btCollisionObject* object : m_dynamic) {
        const btDbvtVolume& v = volumeOf(*object);
        if (ray.crosses(v.Mins(), v.Maxs())) m_found.push_back(object);
    }
    if (m_nodes.empty()) return m_found;
    m_stack.clear();
    m_stack.push_back(0);
    while (!m_stack.empty()) {
        const Node& node = m_nodes[static_cast<std::size_t>(m_stack.back())];
        const int at = m_stack.back();
        m_stack.pop_back();
        if (!ray.crosses(node.min, node.max)) continue;
        if (node.count == 0) {
            m_stack.push_back(node.first);
            m_stack.push_back(at + 1);
            continue;
        }
        for (int i = node.first; i < node.first + node.count; ++i) {
            btCollisionObject* object = m_statics[static_cast<std::size_t>(i)];
            const btDbvtVolume& v = volumeOf(*object);
            if (ray.crosses(v.Mins(), v.Maxs())) m_found.push_back(object);
        }
    }
    return m_found;
}

}  // namespace ds::detail
