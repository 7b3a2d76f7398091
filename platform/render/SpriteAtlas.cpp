#include "platform/render/SpriteAtlas.h"

#include <algorithm>
#include <cmath>

namespace ds {

namespace {
// Texels between cells: enough that the first mip levels still average one sprite only.
constexpr int kPadding = 4;

std::uint8_t toByte(float channel) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

SpriteAtlas::SpriteAtlas(int side) : m_side(std::max(side, 16)) {
    m_pixels.assign(static_cast<std::size_t>(m_side) * static_cast<std::size_t>(m_side) * 4, 0);
}

bool SpriteAtlas::add(std::string name, int widthTexels, int heightTexels, Vec4 border, const Painter& paint) {
    // Released texels have nowhere to paint into.
    if (m_pixels.empty() || find(name) != nullptr || widthTexels <= 0 || heightTexels <= 0) return false;
    const int cellWidth = widthTexels + 2 * kPadding;
    const int cellHeight = heightTexels + 2 * kPadding;
    if (m_shelfX + cellWidth > m_side) {
        m_shelfX = 0;
        m_shelfY += m_shelfHeight;
        m_shelfHeight = 0;
    }
    if (cellWidth > m_side || m_shelfY + cellHeight > m_side) return false;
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
            const Vec2 texel(static_cast<float>(x) + 0.5f, static_cast<float>(heightTexels - 1 - yFromTop) + 0.5f);
            const Color c = paint(texel);
            std::uint8_t* out = &m_pixels[(static_cast<std::size_t>(top + row) * static_cast<std::size_t>(m_side) +
                                           static_cast<std::size_t>(left + column)) * 4];
            out[0] = toByte(c.r);
            out[1] = toByte(c.g);
            out[2] = toByte(c.b);
            out[3] = toByte(c.a);
        }
    }
    SpriteFrame frame;
    const float side = static_cast<float>(m_side);
    frame.uvMin = Vec2(static_cast<float>(left) / side, static_cast<float>(top) / side);
    frame.uvMax = Vec2(static_cast<float>(left + widthTexels) / side, static_cast<float>(top + heightTexels) / side);
    frame.sizeTexels = Vec2(static_cast<float>(widthTexels), static_cast<float>(heightTexels));
    frame.border = border;
    m_names.push_back(std::move(name));
    m_frames.push_back(frame);
    return true;
}

const SpriteFrame* SpriteAtlas::find(std::string_view name) const {
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        if (m_names[i] == name) return &m_frames[i];
    }
    return nullptr;
}

}  // namespace ds
