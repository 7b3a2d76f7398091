#include "platform/render/gl/FontAtlas.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>

#include <stb_truetype.h>

#include "platform/core/Log.h"
#include "platform/render/gl/FallbackFont.h"

namespace ds {

namespace {

constexpr int kAtlasSide = 2048;
constexpr int kWhiteBlock = 8;          // texels: survives a few mip levels
constexpr int kReservedRows = 40;       // the bottom rows: the white block and the missing-glyph box
constexpr float kBakedPixelSize = 32.0f;
constexpr char32_t kLastCodePoint = 0x26FF;  // end of Miscellaneous Symbols
constexpr char32_t kReplacement = 0xFFFD;

// The missing-glyph box, baked pixels: an outlined rectangle about the height of a capital.
constexpr int kBoxWidth = 16;
constexpr int kBoxHeight = 23;
constexpr int kBoxStroke = 2;
constexpr float kBoxAdvance = 20.0f;

struct CodeRange {
    char32_t first;
    char32_t last;
};
// What player names and the game's texts can use: Latin, Greek and Cyrillic letters,
// punctuation, currency, arrows and the common symbols. Code points the font lacks are skipped.
constexpr std::array<CodeRange, 10> kRanges = {{
    {0x20, 0x7E},      // ASCII
    {0xA0, 0x24F},     // Latin-1, Latin Extended-A and -B
    {0x370, 0x3FF},    // Greek
    {0x400, 0x4FF},    // Cyrillic
    {0x1E00, 0x1EFF},  // Latin Extended Additional (Vietnamese)
    {0x2000, 0x206F},  // General Punctuation
    {0x20A0, 0x20BF},  // Currency
    {0x2100, 0x21FF},  // Letterlike symbols, number forms, arrows
    {0x2460, 0x25FF},  // Enclosed numbers, box drawing, blocks, geometric shapes
    {0x2600, 0x26FF},  // Miscellaneous symbols
}};

std::vector<unsigned char> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

char32_t FontAtlas::decodeUtf8(std::string_view utf8, std::size_t& offset) {
    const unsigned char lead = static_cast<unsigned char>(utf8[offset++]);
    if (lead < 0x80) return lead;
    int extra = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        value = lead & 0x1Fu;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        value = lead & 0x0Fu;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        value = lead & 0x07u;
        smallest = 0x10000;
    } else {
        // A stray continuation byte, a lead that can only start an overlong form, or past U+10FFFF.
        return kReplacement;
    }
    for (int i = 0; i < extra; ++i) {
        // A sequence cut short (by the end or by a byte that does not continue it) is one bad
        // character; decoding resumes at the byte that broke it, so nothing valid is lost.
        if (offset >= utf8.size()) return kReplacement;
        const auto next = static_cast<unsigned char>(utf8[offset]);
        if ((next & 0xC0) != 0x80) return kReplacement;
        value = (value << 6) | (next & 0x3Fu);
        ++offset;
    }
    // Overlong forms, UTF-16 surrogates and code points past the last are not characters.
    if (value < smallest || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return kReplacement;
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

    std::vector<int> codePoints;
    for (const CodeRange& range : kRanges) {
        for (char32_t c = range.first; c <= range.last; ++c) {
            if (stbtt_FindGlyphIndex(&info, static_cast<int>(c)) != 0) codePoints.push_back(static_cast<int>(c));
        }
    }
    const bool hasReplacement = stbtt_FindGlyphIndex(&info, static_cast<int>(kReplacement)) != 0;
    if (hasReplacement) codePoints.push_back(static_cast<int>(kReplacement));
    if (codePoints.empty()) return useFallback("has none of the characters the game shows");

    FontAtlas baked;
    baked.m_width = kAtlasSide;
    baked.m_height = kAtlasSide;
    baked.m_pixels.assign(static_cast<std::size_t>(kAtlasSide * kAtlasSide), 0);
    // The last rows hold the white block and the box; glyphs are packed above them.
    const int packHeight = kAtlasSide - kReservedRows;
    stbtt_pack_context pack;
    if (stbtt_PackBegin(&pack, baked.m_pixels.data(), kAtlasSide, packHeight, kAtlasSide, 1, nullptr) == 0) {
        return useFallback("cannot be packed");
    }
    stbtt_PackSetOversampling(&pack, 2, 1);
    std::vector<stbtt_packedchar> packed(codePoints.size());
    stbtt_pack_range range{};
    range.font_size = kBakedPixelSize;
    range.array_of_unicode_codepoints = codePoints.data();
    range.num_chars = static_cast<int>(codePoints.size());
    range.chardata_for_range = packed.data();
    const int allPacked = stbtt_PackFontRanges(&pack, data.data(), 0, &range, 1);
    stbtt_PackEnd(&pack);
    if (allPacked == 0) Log::warning("font {}: some glyphs did not fit the atlas", ttfPath.string());

    // Trimmed to the rows the glyphs use, then one band of its own for the white block and the
    // box: the texture shrinks from 4 MB (5.6 with mipmaps) to what the font needs. The glyphs
    // keep their texels, and bands of 64 rows keep the first six mip levels (all that text draws
    // from) averaging the same texels as in the full square, the reserved ones mixing with none.
    int glyphRows = 0;
    for (const stbtt_packedchar& c : packed) glyphRows = std::max(glyphRows, static_cast<int>(c.y1));
    constexpr int kRowStep = 64;
    static_assert(kReservedRows <= kRowStep);
    const int height = std::min(kAtlasSide, (glyphRows + kRowStep - 1) / kRowStep * kRowStep + kRowStep);
    baked.m_height = height;
    baked.m_pixels.resize(static_cast<std::size_t>(kAtlasSide) * static_cast<std::size_t>(height));
    baked.m_pixels.shrink_to_fit();
    const float atlasWidth = static_cast<float>(kAtlasSide);
    const float atlasHeight = static_cast<float>(height);

    const auto texel = [&](int x, int y) -> std::uint8_t& {
        return baked.m_pixels[static_cast<std::size_t>(y) * kAtlasSide + static_cast<std::size_t>(x)];
    };
    for (int y = height - kWhiteBlock; y < height; ++y) {
        for (int x = kAtlasSide - kWhiteBlock; x < kAtlasSide; ++x) texel(x, y) = 255;
    }
    const float whiteCentre = static_cast<float>(kWhiteBlock) * 0.5f;
    baked.m_whiteUv = Vec2((atlasWidth - whiteCentre) / atlasWidth, (atlasHeight - whiteCentre) / atlasHeight);

    const float scale = stbtt_ScaleForPixelHeight(&info, kBakedPixelSize);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    baked.m_bakedSize = kBakedPixelSize;
    baked.m_ascent = static_cast<float>(ascent) * scale;
    baked.m_lineHeight = static_cast<float>(ascent - descent + lineGap) * scale;

    // The box for characters the font lacks, with an empty texel around it for filtering.
    const int boxLeft = 2, boxTop = height - kReservedRows + 4;
    for (int y = 0; y < kBoxHeight; ++y) {
        for (int x = 0; x < kBoxWidth; ++x) {
            const bool edge = x < kBoxStroke || y < kBoxStroke || x >= kBoxWidth - kBoxStroke || y >= kBoxHeight - kBoxStroke;
            if (edge) texel(boxLeft + 1 + x, boxTop + 1 + y) = 255;
        }
    }
    Glyph& box = baked.m_missing;
    box.present = true;
    box.advance = kBoxAdvance;
    box.offsetMin = Vec2(1.0f, -static_cast<float>(kBoxHeight + 1));
    box.offsetMax = Vec2(static_cast<float>(kBoxWidth + 3), 1.0f);
    box.uvMin = Vec2(static_cast<float>(boxLeft) / atlasWidth, static_cast<float>(boxTop) / atlasHeight);
    box.uvMax = Vec2(static_cast<float>(boxLeft + kBoxWidth + 2) / atlasWidth,
                     static_cast<float>(boxTop + kBoxHeight + 2) / atlasHeight);

    const auto toGlyph = [&](const stbtt_packedchar& c) {
        Glyph g;
        g.present = true;
        g.advance = c.xadvance;
        g.offsetMin = Vec2(c.xoff, c.yoff);
        g.offsetMax = Vec2(c.xoff2, c.yoff2);
        g.uvMin = Vec2(static_cast<float>(c.x0) / atlasWidth, static_cast<float>(c.y0) / atlasHeight);
        g.uvMax = Vec2(static_cast<float>(c.x1) / atlasWidth, static_cast<float>(c.y1) / atlasHeight);
        return g;
    };
    baked.m_glyphs.resize(kLastCodePoint + 1);
    baked.m_replacement = box;
    for (std::size_t i = 0; i < codePoints.size(); ++i) {
        const auto codePoint = static_cast<char32_t>(codePoints[i]);
        if (codePoint == kReplacement) baked.m_replacement = toGlyph(packed[i]);
        else baked.m_glyphs[codePoint] = toGlyph(packed[i]);
    }
    baked.m_fallback = false;
    return baked;
}

const FontAtlas::Glyph& FontAtlas::glyphFor(char32_t codePoint) const {
    if (codePoint == kReplacement) return m_replacement;
    if (codePoint <= kLastCodePoint && m_glyphs[codePoint].present) return m_glyphs[codePoint];
    return m_missing;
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
