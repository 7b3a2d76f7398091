#include "platform/render/Texture2D.h"

#include <atomic>

#include "platform/core/Assert.h"

namespace ds {

namespace {
// Revisions are stamps unique in the process: a renderer keys its uploads by a texture's address,
// and a texture made later at a freed texture's address (another engine's, or a replacement
// under the same name) must never look like the upload it already holds.
std::uint64_t freshRevision() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

Texture2D::Texture2D(std::string name, int width, int height, std::vector<std::uint8_t> rgba)
    : Texture(std::move(name), width, height) {
    setPixels(std::move(rgba));
}

Texture2D::Texture2D(std::string name, int width, int height, std::function<std::vector<std::uint8_t>()> paint)
    : Texture(std::move(name), width, height), m_paint(std::move(paint)), m_revision(freshRevision()) {}

void Texture2D::paintNow() const {
    m_pixels = m_paint();
    DS_ASSERT(m_pixels.size() == static_cast<std::size_t>(width()) * static_cast<std::size_t>(height()) * 4,
              "a texture needs four bytes per pixel");
}

void Texture2D::setPixels(std::vector<std::uint8_t> rgba) {
    m_paint = nullptr;
    DS_ASSERT(rgba.size() == static_cast<std::size_t>(width()) * static_cast<std::size_t>(height()) * 4,
              "a texture needs four bytes per pixel");
    m_pixels = std::move(rgba);
    m_revision = freshRevision();
}

const Texture2D& Texture2D::white() {
    static const Texture2D texture("white", 1, 1, {255, 255, 255, 255});
    return texture;
}

}  // namespace ds
