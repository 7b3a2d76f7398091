#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace app {

/// A program built and installed with this one: the path in the environment variable `variable`
/// when it is set, else `relative` to this program's own folder.
std::filesystem::path companionBinary(const char* variable, const std::filesystem::path& relative);

/// Replaces this process with `binary`, given `arguments` after its name. Returns only when that
/// fails, having said so on `err` with `remedy` (how to get the binary): the bad-input status.
int replaceProcess(const std::filesystem::path& binary, const std::vector<std::string>& arguments,
                   std::ostream& err, std::string_view remedy);

}  // namespace app
