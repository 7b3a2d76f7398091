#pragma once

#include <cstddef>
#include <cstdint>

namespace ds::detail {

/// Bullet's heap: every allocation of the physics engine goes through it. Small blocks come
/// from slabs of their size and are recycled when freed, so the steady churn of a running
/// world (a collision algorithm and its arrays made for each pair of bodies whose bounds start
/// to overlap, freed when they part) takes nothing from the system heap once the slabs have
/// grown to the working set. A slab whose blocks are all free again is handed back to the system
/// heap when a world is destroyed, so a busy scene's working set does not outlive the scene.
/// Main thread only, like the rest of the physics layer.
class BulletHeap {
public:
    /// Routes Bullet's allocations here; call before Bullet allocates anything (the first
    /// world does). Later calls do nothing.
    static void install();
    /// Blocks and slabs taken from the system heap since install().
    static std::uint64_t systemAllocations();
    /// Hands back every slab none of whose blocks is in use.
    static void releaseUnused();
    /// Slabs held now, in use or not.
    static std::size_t slabCount();
};

}  // namespace ds::detail
