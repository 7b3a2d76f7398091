/*
 * Finds a companion program and hands this process over to it through execv, which keeps the
 * process id.
 */
#include "app/ProcessHandOff.h"

#include <cstdlib>
#include <system_error>

#include <unistd.h>

#include <fmt/format.h>

#include "app/Arguments.h"

namespace app {

std::filesystem::path companionBinary(const char* variable, const std::filesystem::path& relative) {
    // A variable set to an empty string counts as unset.
    if (const char* fromEnvironment = std::getenv(variable); fromEnvironment && *fromEnvironment) {
        return fromEnvironment;
    }
    // With the error code the lookup does not throw; if it fails, the result is `relative` alone,
    // resolved against the working directory.
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (ec ? std::filesystem::path() : self.parent_path()) / relative;
}

int replaceProcess(const std::filesystem::path& binary, const std::vector<std::string>& arguments,
                   std::ostream& err, std::string_view remedy) {
    // argv points into these strings, so the vector must be complete before the pointers are
    // taken.
    std::vector<std::string> storage{binary.string()};
    storage.insert(storage.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : storage) argv.push_back(a.data());
    argv.push_back(nullptr);
    // What this process said so far must not be lost with it.
    err.flush();
    ::execv(argv[0], argv.data());
    // Reached only when execv fails, since success never returns.
    err << fmt::format("dunestrike: cannot run {} ({})\n", binary.string(), remedy);
    return kExitBadInput;
}

}  // namespace app
