/*
 * Reports a failed check on stderr and then aborts, so neither function returns to its caller, as
 * their [[noreturn]] declarations promise.
 */
#include "platform/core/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace ds::detail {

void assertFailed(const char* condition, const char* message, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, condition, message);
    std::abort();
}

void emptyRefDereferenced() {
    std::fprintf(stderr, "dereferenced an empty Ref (its target is gone); test it or use get() first\n");
    std::abort();
}

}  // namespace ds::detail
