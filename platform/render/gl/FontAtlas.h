#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/render/gl/GlyphQuad.h"

namespace ds {

/// The interface font: a TrueType file rasterised once into a one-channel glyph atlas, or the
/// built-in FallbackFont when the file cannot be used. Covers Latin, Greek and Cyrillic letters,
/// punctuation, currency, arrows and common symbols, as far as the font has them; a character
/// it lacks draws as a box, and invalid UTF-8 as the replacement character (U+FFFD).
/// The atlas also holds a white block, so solid rectangles share the text's texture.
class FontAtlas {
public:
    /// Never fails: a missing or unreadable file logs one error and uses the fallback font.
    static FontAtlas load(const std::filesystem::path& ttfPath);

    bool usingFallback() const { return m_fallback; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    /// Row-major, top row first, one byte of coverage per texel (empty after releasePixels).
    const std::vector<std::uint8_t>& pixels() const { return m_pixels; }
    /// Frees the texels once they are on the GPU; the metrics stay.
    void releasePixels() { std::vector<std::uint8_t>().swap(m_pixels); }
    /// Atlas coordinates of a fully covered texel.
    Vec2 whiteUv() const { return m_whiteUv; }

    /// Metrics in pixels for text of `pixelSize` (the font's em height in pixels).
    float ascent(float pixelSize) const;
    float lineHeight(float pixelSize) const;
    float lineWidth(std::string_view utf8, float pixelSize) const;
    /// Lays out one line (no line breaks) with its baseline starting at `pen`; returns its width.
    float appendLine(std::string_view utf8, Vec2 pen, float pixelSize, std::vector<GlyphQuad>& out) const;

    /// The next code point of `utf8` from `offset` (< size; advanced past it). A bad sequence
    /// (stray or missing continuation bytes, overlong forms, surrogates, past U+10FFFF) gives
    /// U+FFFD and resumes at the first byte that does not belong to it.
    static char32_t decodeUtf8(std::string_view utf8, std::size_t& offset);

private:
    struct Glyph {
        bool present = false;
        float advance = 0.0f;  ///< at the baked size, pixels
        Vec2 offsetMin{0.0f};  ///< quad corners relative to the pen, baked pixels, y down
        Vec2 offsetMax{0.0f};
        Vec2 uvMin{0.0f};
        Vec2 uvMax{0.0f};
    };
    const Glyph& glyphFor(char32_t codePoint) const;
    float walk(std::string_view utf8, Vec2 pen, float pixelSize, std::vector<GlyphQuad>* out) const;

    bool m_fallback = true;
    int m_width = 8;
    int m_height = 8;
    std::vector<std::uint8_t> m_pixels;
    Vec2 m_whiteUv{0.5f, 0.5f};
    float m_bakedSize = 1.0f;  ///< pixels
    float m_ascent = 0.0f;     ///< baked pixels
    float m_lineHeight = 0.0f; ///< baked pixels
    std::vector<Glyph> m_glyphs;  ///< by code point, 0..kLastCodePoint; `present` false when not baked
    Glyph m_replacement;  ///< U+FFFD, or the box when the font has none
    Glyph m_missing;      ///< the box
};

}  // namespace ds
