#include "platform/render/gl/FontAtlas.h"

#include <array>
#include <fstream>
#include <iterator>

#include <stb_truetype.h>

#include "platform/core/Log.h"
#include "platform/render/gl/FallbackFont.h"

namespace ds {

namespace {

constexpr int kAtlasSide = 1024;
constexpr int kWhiteBlock = 8;          // texels: survives a few mip levels
constexpr float kBakedPixelSize = 32.0f;
constexpr char32_t kLastCodePoint = 0x17F;  // end of Latin Extended-A
constexpr char32_t kReplacement = 0xFFFD;

struct RangeSpec {
    int first;
    int count;
};
constexpr std::array<RangeSpec, 3> kRanges = {{{32, 95}, {160, 0x180 - 160}, {static_cast<int>(kReplacement), 1}}};

std::vector<unsigned char> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

char32_t FontAtlas::decodeUtf8(std::string_view utf8, std::size_t& offset) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
    const unsigned char lead = byte(offset);
    int extra = 0;
    char32_t value = 0;
    if (lead < 0x80) {
        ++offset;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        value = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        value = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        value = lead & 0x07u;
    } else {
        ++offset;
        return kReplacement;
    }
    if (offset + static_cast<std::size_t>(extra) >= utf8.size()) {
        // Cut short at the end of the text.
        offset = utf8.size();
        return kReplacement;
    }
    for (int i = 1; i <= extra; ++i) {
        const unsigned char next = byte(offset + static_cast<std::size_t>(i));
        if ((next & 0xC0) != 0x80) {
            // Resynchronise on the byte that broke the sequence.
            offset += static_cast<std::size_t>(i);
            return kReplacement;
        }
        value = (value << 6) | (next & 0x3Fu);
    }
    offset += static_cast<std::size_t>(extra) + 1;
    return value;
}

FontAtlas FontAtlas::load(const std::filesystem::path& ttfPath) {
    FontAtlas atlas;
    atlas.m_pixels.assign(static_cast<std::size_t>(atlas.m_width * atlas.m_height), 255);
    const auto useFallback = [&](const std::string& reason) {
        Log::error("font {}: {}; using the built-in font", ttfPath.string(), reason);
        return std::move(atlas);
    };

    const std::vector<unsigned char> data = readFile(ttfPath);
    if (data.empty()) return useFallback("cannot be read");
    stbtt_fontinfo info;
    if (stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0)) == 0) {
        return useFallback("is not a TrueType font");
    }

    FontAtlas baked;
    baked.m_width = kAtlasSide;
    baked.m_height = kAtlasSide;
    baked.m_pixels.assign(static_cast<std::size_t>(kAtlasSide * kAtlasSide), 0);
    // The last rows hold the white block; glyphs are packed above it.
    const int packHeight = kAtlasSide - kWhiteBlock - 2;
    stbtt_pack_context pack;
    if (stbtt_PackBegin(&pack, baked.m_pixels.data(), kAtlasSide, packHeight, kAtlasSide, 1, nullptr) == 0) {
        return useFallback("cannot be packed");
    }
    stbtt_PackSetOversampling(&pack, 2, 1);
    std::array<std::vector<stbtt_packedchar>, kRanges.size()> packed;
    std::array<stbtt_pack_range, kRanges.size()> ranges{};
    for (std::size_t r = 0; r < kRanges.size(); ++r) {
        packed[r].resize(static_cast<std::size_t>(kRanges[r].count));
        ranges[r].font_size = kBakedPixelSize;
        ranges[r].first_unicode_codepoint_in_range = kRanges[r].first;
        ranges[r].num_chars = kRanges[r].count;
        ranges[r].chardata_for_range = packed[r].data();
    }
    const int allPacked = stbtt_PackFontRanges(&pack, data.data(), 0, ranges.data(), static_cast<int>(ranges.size()));
    stbtt_PackEnd(&pack);
    if (allPacked == 0) Log::warning("font {}: some glyphs did not fit the atlas", ttfPath.string());

    for (int y = kAtlasSide - kWhiteBlock; y < kAtlasSide; ++y) {
        for (int x = kAtlasSide - kWhiteBlock; x < kAtlasSide; ++x) {
            baked.m_pixels[static_cast<std::size_t>(y * kAtlasSide + x)] = 255;
        }
    }
    const float whiteCentre = static_cast<float>(kAtlasSide) - static_cast<float>(kWhiteBlock) * 0.5f;
    baked.m_whiteUv = Vec2(whiteCentre / kAtlasSide, whiteCentre / kAtlasSide);

    const float scale = stbtt_ScaleForPixelHeight(&info, kBakedPixelSize);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    baked.m_bakedSize = kBakedPixelSize;
    baked.m_ascent = static_cast<float>(ascent) * scale;
    baked.m_lineHeight = static_cast<float>(ascent - descent + lineGap) * scale;

    const auto toGlyph = [&](const stbtt_packedchar& c, bool present) {
        Glyph g;
        g.present = present;
        g.advance = c.xadvance;
        g.offsetMin = Vec2(c.xoff, c.yoff);
        g.offsetMax = Vec2(c.xoff2, c.yoff2);
        g.uvMin = Vec2(static_cast<float>(c.x0) / kAtlasSide, static_cast<float>(c.y0) / kAtlasSide);
        g.uvMax = Vec2(static_cast<float>(c.x1) / kAtlasSide, static_cast<float>(c.y1) / kAtlasSide);
        return g;
    };
    baked.m_glyphs.resize(kLastCodePoint + 1);
    for (std::size_t r = 0; r + 1 < kRanges.size(); ++r) {
        for (int i = 0; i < kRanges[r].count; ++i) {
            const int codePoint = kRanges[r].first + i;
            const bool present = stbtt_FindGlyphIndex(&info, codePoint) != 0;
            baked.m_glyphs[static_cast<std::size_t>(codePoint)] = toGlyph(packed[r][static_cast<std::size_t>(i)], present);
        }
    }
    const bool hasReplacement = stbtt_FindGlyphIndex(&info, static_cast<int>(kReplacement)) != 0;
    baked.m_replacement = hasReplacement ? toGlyph(packed.back()[0], true) : baked.m_glyphs['?'];
    baked.m_fallback = false;
    return baked;
}

const FontAtlas::Glyph& FontAtlas::glyphFor(char32_t codePoint) const {
    if (codePoint <= kLastCodePoint && m_glyphs[codePoint].present) return m_glyphs[codePoint];
    return m_replacement;
}

float FontAtlas::ascent(float pixelSize) const {
    return m_fallback ? FallbackFont::ascent(pixelSize) : m_ascent * pixelSize / m_bakedSize;
}

float FontAtlas::lineHeight(float pixelSize) const {
    return m_fallback ? FallbackFont::lineHeight(pixelSize) : m_lineHeight * pixelSize / m_bakedSize;
}

float FontAtlas::lineWidth(std::string_view utf8, float pixelSize) const {
    return walk(utf8, Vec2(0.0f), pixelSize, nullptr);
}

float FontAtlas::appendLine(std::string_view utf8, Vec2 pen, float pixelSize, std::vector<GlyphQuad>& out) const {
    return walk(utf8, pen, pixelSize, &out);
}

float FontAtlas::walk(std::string_view utf8, Vec2 pen, float pixelSize, std::vector<GlyphQuad>* out) const {
    float x = 0.0f;
    const float scale = pixelSize / m_bakedSize;
    for (std::size_t offset = 0; offset < utf8.size();) {
        const char32_t codePoint = decodeUtf8(utf8, offset);
        if (m_fallback) {
            x += out != nullptr ? FallbackFont::appendGlyph(codePoint, Vec2(pen.x + x, pen.y), pixelSize, m_whiteUv, *out)
                                : FallbackFont::advance(codePoint, pixelSize);
            continue;
        }
        const Glyph& g = glyphFor(codePoint);
        if (out != nullptr && g.offsetMax.x > g.offsetMin.x) {
            GlyphQuad quad;
            // The atlas's offsets run y down from the baseline; the UI runs y up.
            quad.min = Vec2(pen.x + x + g.offsetMin.x * scale, pen.y - g.offsetMax.y * scale);
            quad.max = Vec2(pen.x + x + g.offsetMax.x * scale, pen.y - g.offsetMin.y * scale);
            quad.uvMin = g.uvMin;
            quad.uvMax = g.uvMax;
            out->push_back(quad);
        }
        x += g.advance * scale;
    }
    return x;
}

}  // namespace ds
