/*
 * Checks the buffer against the dimensions, then hands it to stb_image_write, turning either
 * failure into an Error.
 */
#include "platform/render/gl/PngFile.h"

#include <fmt/format.h>
#include <stb_image_write.h>

namespace ds {

Status writePng(const std::filesystem::path& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        // Reached for empty or negative sizes too, before any file is opened.
        return Error{fmt::format("{}: {}x{} pixels do not match {} bytes", path.string(), width, height, rgba.size())};
    }
    // The last argument is the row stride in bytes.
    if (stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) == 0) {
        return Error{fmt::format("{}: cannot write the PNG file", path.string())};
    }
    return okStatus();
}

}  // namespace ds
