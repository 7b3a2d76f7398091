#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Math.h"

namespace ds {

/// Where a sprite lies in its atlas. Atlas coordinates run v down, as the rows are stored.
struct SpriteFrame {
    Vec2 uvMin{0.0f};   ///< the sprite's top-left
    Vec2 uvMax{0.0f};   ///< its bottom-right
    Vec2 sizeTexels{0.0f};
    /// Nine-slice borders in texels: left, bottom, right, top (0: not sliced). A sliced image
    /// keeps them at one canvas unit per texel.
    Vec4 border{0.0f};
    /// The part of the sprite with any cover, as fractions of its size (min x, min y, max x,
    /// max y, from its bottom-left), grown so that filtering and the first mip levels read
    /// nothing but clear texels outside it: a whole-sprite quad need cover no more.
    Vec4 visible{0.0f, 0.0f, 1.0f, 1.0f};
};

/// Pictures the game draws itself, packed into one RGBA image at start-up (no image files). Each
/// sprite is painted by a function of the texel centre (texels from the sprite's bottom-left,
/// y up) returning straight (not premultiplied) RGBA; cells are padded so filtering and the
/// first mip levels do not bleed between sprites. No GL: the renderer uploads `pixels()`.
class SpriteAtlas {
public:
    using Painter = std::function<Color(Vec2 texel)>;

    /// Sprites are packed in rows across `width`, up to `maxHeight`.
    explicit SpriteAtlas(int width = 1024, int maxHeight = 1024);

    /// Paints and packs a sprite. False (nothing added) when the name is taken or it does not fit.
    bool add(std::string name, int widthTexels, int heightTexels, Vec4 border, const Painter& paint);
    /// Drops the rows below the last sprite (kept to a multiple of the clean mip levels' step),
    /// so the image holds no empty texels; the frames follow. Sprites may still be added in
    /// what is left of the last row.
    void trim();
    /// The sprite of that name, or nullptr.
    const SpriteFrame* find(std::string_view name) const;

    int width() const { return m_width; }
    int height() const { return m_height; }
    /// Row-major RGBA bytes, top row first (empty after releasePixels).
    const std::vector<std::uint8_t>& pixels() const { return m_pixels; }
    /// Frees the texels once they are on the GPU (2.5 MB for the game's atlas); the frames stay.
    /// Nothing can be added afterwards.
    void releasePixels() { std::vector<std::uint8_t>().swap(m_pixels); }
    std::size_t size() const { return m_names.size(); }
    /// Mip levels that stay free of bleeding with this padding.
    static constexpr int kCleanMipLevels = 2;

private:
    void placeFrame(std::size_t index);
    /// Fills in the frame's `visible` part from its painted texels.
    void findVisible(SpriteFrame& frame, int left, int top) const;

    int m_width;
    int m_height;
    std::vector<std::uint8_t> m_pixels;
    std::vector<std::string> m_names;
    std::vector<SpriteFrame> m_frames;
    std::vector<std::pair<int, int>> m_corners;  ///< each sprite's top-left texel
    int m_shelfX = 0;
    int m_shelfY = 0;
    int m_shelfHeight = 0;
};

}  // namespace ds
