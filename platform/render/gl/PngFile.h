#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/core/Result.h"

namespace ds {

/// Writes RGBA pixels (top row first, 4 bytes each) as a PNG file; the error names the file.
Status writePng(const std::filesystem::path& path, int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace ds
