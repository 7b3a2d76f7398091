/*
 * Serves small requests from free lists, one per block size, and passes larger ones to malloc. An
 * empty list is refilled by cutting a new slab into equal blocks, and a released block returns to
 * the list of the slab its address falls in. That lookup is a binary search, so the slab table
 * must stay sorted by address. releaseUnused() counts free blocks per slab, unlinks those of fully
 * free slabs and only then frees the memory.
 */
#include "platform/physics/BulletHeap.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include <LinearMath/btAlignedAllocator.h>

namespace ds::detail {

namespace {

constexpr std::size_t kGranule = 16;      // bytes; block sizes are multiples of it
constexpr std::size_t kLargestSmall = 2048;  // bytes; larger blocks go straight to the system
constexpr std::size_t kSlabBytes = 64 * 1024;
constexpr std::size_t kClasses = kLargestSmall / kGranule;

// The link is stored in the free block itself, so a block must be at least as large as a pointer;
// the smallest is 16 bytes.
struct FreeBlock {
    FreeBlock* next;
};

// All blocks of a slab share one size class, which lets release() work without a size or a header
// in front of the block.
struct Slab {
    std::byte* begin;
    std::byte* end;
    std::size_t sizeClass;
};

struct Heap {
    std::array<FreeBlock*, kClasses> free{};
    std::vector<Slab> slabs;  // sorted by address
    std::uint64_t systemAllocations = 0;
    bool installed = false;
};

Heap& heap() {
    // Never destroyed: Bullet objects with static lifetime may free into it at exit.
    static Heap* const h = new Heap();
    return *h;
}

// Rounds up to whole granules: 1 to 16 bytes give class 0, 17 gives class 1, 2048 gives class 127.
// Zero counts as one byte, as it would otherwise wrap around.
std::size_t classOf(std::size_t size) { return (std::max<std::size_t>(size, 1) + kGranule - 1) / kGranule - 1; }

void refill(Heap& h, std::size_t sizeClass) {
    const std::size_t blockBytes = (sizeClass + 1) * kGranule;
    auto* slab = static_cast<std::byte*>(std::malloc(kSlabBytes));
    // The list stays empty here, and allocate() then returns null.
    if (slab == nullptr) return;
    h.systemAllocations += 1;
    const Slab entry{slab, slab + kSlabBytes, sizeClass};
    h.slabs.insert(std::upper_bound(h.slabs.begin(), h.slabs.end(), entry,
                                    [](const Slab& a, const Slab& b) { return a.begin < b.begin; }),
                   entry);
    // Only whole blocks are cut: at 48 bytes, 1365 fit and the last 16 bytes stay unused. The
    // block pushed last, at the highest address, is handed out first.
    for (std::size_t offset = 0; offset + blockBytes <= kSlabBytes; offset += blockBytes) {
        auto* block = reinterpret_cast<FreeBlock*>(slab + offset);
        block->next = h.free[sizeClass];
        h.free[sizeClass] = block;
    }
}

void* allocate(std::size_t size) {
    Heap& h = heap();
    if (size > kLargestSmall) {
        h.systemAllocations += 1;
        return std::malloc(size);
    }
    const std::size_t sizeClass = classOf(size);
    if (h.free[sizeClass] == nullptr) refill(h, sizeClass);
    FreeBlock* block = h.free[sizeClass];
    if (block == nullptr) return nullptr;
    h.free[sizeClass] = block->next;
    return block;
}

void release(void* memory) {
    if (memory == nullptr) return;
    Heap& h = heap();
    auto* p = static_cast<std::byte*>(memory);
    // Finds the first slab that begins after p, so the one before it is the only slab that can
    // contain p.
    auto after = std::upper_bound(h.slabs.begin(), h.slabs.end(), p,
                                  [](const std::byte* q, const Slab& s) { return q < s.begin; });
    if (after != h.slabs.begin()) {
        const Slab& slab = *(after - 1);
        if (p < slab.end) {
            auto* block = static_cast<FreeBlock*>(memory);
            block->next = h.free[slab.sizeClass];
            h.free[slab.sizeClass] = block;
            return;
        }
    }
    std::free(memory);  // a large block
}

}  // namespace

void BulletHeap::releaseUnused() {
    Heap& h = heap();
    if (h.slabs.empty()) return;
    std::vector<std::size_t> freeBlocks(h.slabs.size(), 0);
    // The subtraction cannot wrap for blocks from a free list, since each was cut from a slab
    // still in the table.
    const auto slabOf = [&h](const void* block) {
        const auto* p = static_cast<const std::byte*>(block);
        const auto after = std::upper_bound(h.slabs.begin(), h.slabs.end(), p,
                                            [](const std::byte* q, const Slab& s) { return q < s.begin; });
        return static_cast<std::size_t>(after - h.slabs.begin()) - 1;
    };
    for (FreeBlock* list : h.free) {
        for (FreeBlock* block = list; block != nullptr; block = block->next) ++freeBlocks[slabOf(block)];
    }
    std::vector<bool> unused(h.slabs.size(), false);
    bool any = false;
    for (std::size_t i = 0; i < h.slabs.size(); ++i) {
        // Must equal the number of blocks refill() cuts, or a fully free slab would not be
        // recognised.
        const std::size_t capacity = kSlabBytes / ((h.slabs[i].sizeClass + 1) * kGranule);
        unused[i] = freeBlocks[i] == capacity;
        any = any || unused[i];
    }
    if (!any) return;
    // The blocks left keep their order, so what is allocated next comes where it would have.
    for (FreeBlock*& list : h.free) {
        // Points at the pointer that leads to the current block, so the head is unlinked like any
        // other. After a removal it stays put, because the next block may have to go too.
        FreeBlock** link = &list;
        while (*link != nullptr) {
            if (unused[slabOf(*link)]) {
                *link = (*link)->next;
            } else {
                link = &(*link)->next;
            }
        }
    }
    // Slabs can be freed now that no list runs through them. Moving the kept ones forward in order
    // preserves the sorting.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < h.slabs.size(); ++i) {
        if (unused[i]) {
            std::free(h.slabs[i].begin);
        } else {
            h.slabs[kept++] = h.slabs[i];
        }
    }
    h.slabs.resize(kept);
}

std::size_t BulletHeap::slabCount() { return heap().slabs.size(); }

void BulletHeap::install() {
    Heap& h = heap();
    if (h.installed) return;
    h.installed = true;
    btAlignedAllocSetCustom(allocate, release);
}

std::uint64_t BulletHeap::systemAllocations() { return heap().systemAllocations; }

}  // namespace ds::detail
