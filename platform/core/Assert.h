#pragma once

namespace ds::detail {
[[noreturn]] void assertFailed(const char* condition, const char* message, const char* file, int line);
/// A Ref dereferenced while empty, in any build; out of line, so the check costs one compare.
[[noreturn]] void emptyRefDereferenced();
}

/// Programmer errors. On in every build but Release; in Release the code after the check degrades
/// (skips the object, logs once) instead of stopping the game.
#if defined(DS_ENABLE_ASSERTS)
#define DS_ASSERT(cond, message)                                                  \
    do {                                                                          \
        if (!(cond)) ::ds::detail::assertFailed(#cond, message, __FILE__, __LINE__); \
    } while (false)
#else
#define DS_ASSERT(cond, message) \
    do {                         \
    } while (false)
#endif
