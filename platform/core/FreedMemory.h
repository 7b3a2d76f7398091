#pragma once

namespace ds {

/// Hands the allocator's free pages back to the system, so that memory freed in bulk (a cleared
/// scene, a shader compiler's leavings) stops counting as resident. A no-op where the C library
/// has no such call (the browser build).
void releaseFreedMemory();

}  // namespace ds
