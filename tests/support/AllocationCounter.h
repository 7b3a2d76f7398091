#pragma once

#include <cstdint>

namespace ds::test {

/// Heap allocations made through operator new by this program so far. Linking this file replaces
/// the program's operator new, so a test or benchmark can show a stretch of frames makes none.
std::uint64_t allocationCount();

}  // namespace ds::test
