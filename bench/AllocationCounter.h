#pragma once

#include <cstdint>

namespace bench {

/// Heap allocations made by this process so far (the bench binary replaces operator new).
std::uint64_t allocationCount();

}  // namespace bench
