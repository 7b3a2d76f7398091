#pragma once

// Private to platform/physics: which collision objects a ray may touch, found without walking
// Bullet's whole broadphase.

#include <cstdint>
#include <vector>

#include <btBulletCollisionCommon.h>

namespace ds::detail {

/// The objects Bullet's broadphase would hand a ray, found another way: the static scenery in a
/// tree of our own, built when it changes, and every other object tested one by one. An object
/// is a candidate exactly when Bullet's own test passes on its broadphase volume (read live, so
/// a volume Bullet refreshed counts as it stands), so the narrow tests see the same objects.
/// Only the order differs from Bullet's walk; callers that keep the first of equal hits settle
/// ties themselves.
class RayIndex {
public:
    /// The scenery changed (an object added, removed, or a static one moved): rebuild first.
    void invalidate() { m_valid = false; }

    /// The candidates of the segment from..to, into a reused list.
    const std::vector<btCollisionObject*>& candidates(const btCollisionWorld& world, const btVector3& from,
                                                      const btVector3& to);

private:
    struct Node {
        btVector3 min;
        btVector3 max;
        int first = 0;  // leaf: first index into m_statics; inner: the second child (the first follows)
        int count = 0;  // objects in a leaf, 0 for an inner node
    };
    void rebuild(const btCollisionWorld& world);
    int build(int begin, int end);

    bool m_valid = false;
    int m_objectCount = -1;
    std::vector<btCollisionObject*> m_dynamic;  // tested one by one: what moves, and wide scenery
    std::vector<btCollisionObject*> m_statics;
    std::vector<Node> m_nodes;
    std::vector<int> m_stack;
    std::vector<btCollisionObject*> m_found;
};

}  // namespace ds::detail
