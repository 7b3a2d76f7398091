/*
 * Packs painted sprites into one RGBA image, in shelves filled left to right and stacked
 * downwards. add() claims a padded cell, paints it, measures which part shows and stores the
 * frame; find() hands that frame out by name. Names, frames and corners are parallel arrays, so
 * one index means the same sprite in all three. Texture coordinates depend on the image's height,
 * which is why trim() works them out again.
 */
#include "platform/render/SpriteAtlas.h"

#include <algorithm>
#include <cmath>

namespace ds {

namespace {
// Texels between cells: enough that the first mip levels still average one sprite only.
constexpr int kPadding = 4;

// Clamping first keeps the cast in range; 0.5 becomes 127.5 and rounds to 128.
std::uint8_t toByte(float channel) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

SpriteAtlas::SpriteAtlas(int width, int maxHeight) : m_width(std::max(width, 16)), m_height(std::max(maxHeight, 16)) {
    m_pixels.assign(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 4, 0);
}

// Derives the coordinates from the stored corner and size, so it can be run again whenever the
// image's height changes. The corner lies inside the padding, which the frame leaves out.
void SpriteAtlas::placeFrame(std::size_t index) {
    SpriteFrame& frame = m_frames[index];
    const auto [left, top] = m_corners[index];
    const float w = static_cast<float>(m_width);
    const float h = static_cast<float>(m_height);
    frame.uvMin = Vec2(static_cast<float>(left) / w, static_cast<float>(top) / h);
    frame.uvMax = Vec2((static_cast<float>(left) + frame.sizeTexels.x) / w, (static_cast<float>(top) + frame.sizeTexels.y) / h);
}

void SpriteAtlas::trim() {
    if (m_pixels.empty()) return;
    constexpr int kStep = 1 << kCleanMipLevels;
    // Rounds the used height up to a multiple of 4: shelves ending at row 70 give 72. An atlas
    // without sprites still keeps 4 rows.
    const int used = std::max(kStep, (m_shelfY + m_shelfHeight + kStep - 1) / kStep * kStep);
    if (used >= m_height) return;
    m_height = used;
    // The width is unchanged and the top row comes first, so shortening the array drops only the
    // bottom rows.
    m_pixels.resize(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 4);
    m_pixels.shrink_to_fit();
    for (std::size_t i = 0; i < m_frames.size(); ++i) placeFrame(i);
}

bool SpriteAtlas::add(std::string name, int widthTexels, int heightTexels, Vec4 border, const Painter& paint) {
    // Released texels have nowhere to paint into.
    if (m_pixels.empty() || find(name) != nullptr || widthTexels <= 0 || heightTexels <= 0) return false;
    const int cellWidth = widthTexels + 2 * kPadding;
    const int cellHeight = heightTexels + 2 * kPadding;
    // Starts a new shelf below the tallest cell of the current one. In a 1024-wide atlas a
    // 100-texel sprite takes a 108-texel cell, so nine fit and the tenth wraps.
    if (m_shelfX + cellWidth > m_width) {
        m_shelfX = 0;
        m_shelfY += m_shelfHeight;
        m_shelfHeight = 0;
    }
    if (cellWidth > m_width || m_shelfY + cellHeight > m_height) return false;
    const int left = m_shelfX + kPadding;
    const int top = m_shelfY + kPadding;
    m_shelfX += cellWidth;
    m_shelfHeight = std::max(m_shelfHeight, cellHeight);

    // The padding repeats the sprite's edge texels, so linear filtering at its edge samples the
    // sprite itself, not a neighbour or black.
    for (int row = -kPadding; row < heightTexels + kPadding; ++row) {
        for (int column = -kPadding; column < widthTexels + kPadding; ++column) {
            const int x = std::clamp(column, 0, widthTexels - 1);
            const int yFromTop = std::clamp(row, 0, heightTexels - 1);
            // Rows count down but the painter's y counts up: in a sprite 10 texels high, row 0 is
            // painted at y = 9.5 and row 9 at y = 0.5. Padding texels call the painter again with
            // the nearest edge texel's centre.
            const Vec2 texel(static_cast<float>(x) + 0.5f, static_cast<float>(heightTexels - 1 - yFromTop) + 0.5f);
            const Color c = paint(texel);
            std::uint8_t* out = &m_pixels[(static_cast<std::size_t>(top + row) * static_cast<std::size_t>(m_width) +
                                           static_cast<std::size_t>(left + column)) * 4];
            out[0] = toByte(c.r);
            out[1] = toByte(c.g);
            out[2] = toByte(c.b);
            out[3] = toByte(c.a);
        }
    }
    SpriteFrame frame;
    frame.sizeTexels = Vec2(static_cast<float>(widthTexels), static_cast<float>(heightTexels));
    frame.border = border;
    // Reads the painted texels and `sizeTexels`, so both must be in place before this call.
    findVisible(frame, left, top);
    m_names.push_back(std::move(name));
    m_frames.push_back(frame);
    m_corners.emplace_back(left, top);
    placeFrame(m_frames.size() - 1);
    return true;
}

void SpriteAtlas::findVisible(SpriteFrame& frame, int left, int top) const {
    const int width = static_cast<int>(frame.sizeTexels.x), height = static_cast<int>(frame.sizeTexels.y);
    // The bounds start inside out, so a sprite without a visible texel leaves them that way and is
    // caught below.
    int x0 = width, x1 = 0, y0 = height, y1 = 0;  // columns and rows from the top-left, half-open
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t at = (static_cast<std::size_t>(top + y) * static_cast<std::size_t>(m_width) +
                                    static_cast<std::size_t>(left + x)) * 4 + 3;
            if (m_pixels[at] == 0) continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x + 1);
            y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
        }
    }
    if (x0 >= x1 || y0 >= y1) return;  // nothing shows: keep the whole quad, the simplest case
    // A clean mip level's texel spans 2^kCleanMipLevels texels, and filtering reaches one of those.
    constexpr int kReach = 2 * (1 << kCleanMipLevels);
    // The reach is 8 texels: in a sprite 64 wide, painted columns 20 to 39 widen from 20..40 to
    // 12..48.
    x0 = std::max(0, x0 - kReach), x1 = std::min(width, x1 + kReach);
    y0 = std::max(0, y0 - kReach), y1 = std::min(height, y1 + kReach);
    const float w = frame.sizeTexels.x, h = frame.sizeTexels.y;
    // Flips rows to measure from the bottom: rows 12..48 of 64 become 0.25 to 0.8125.
    frame.visible = Vec4(static_cast<float>(x0) / w, static_cast<float>(height - y1) / h, static_cast<float>(x1) / w,
                         static_cast<float>(height - y0) / h);
}

// The pointer refers into a vector, so a later successful add() may invalidate it.
const SpriteFrame* SpriteAtlas::find(std::string_view name) const {
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        if (m_names[i] == name) return &m_frames[i];
    }
    return nullptr;
}

}  // namespace ds
