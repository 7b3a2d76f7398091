#include "platform/render/gl/FallbackFont.h"

#include <algorithm>
#include <array>

#include <stb_easy_font.h>

namespace ds {

namespace {

// stb_easy_font draws on a grid where a line is 12 units tall and capitals reach from the top
// (y = 0, y down) to about unit 7; the baseline sits there.
constexpr float kUnitsPerLine = 12.0f;
constexpr float kBaselineUnits = 8.0f;

bool isPrintable(char32_t codePoint) { return codePoint >= 32 && codePoint < 127; }

char printable(char32_t codePoint) { return isPrintable(codePoint) ? static_cast<char>(codePoint) : 'M'; }

// The box for characters the segment font has no shape for, in grid units (y up from the baseline).
constexpr float kGlyphBoxLeft = 0.5f, kGlyphBoxRight = 4.5f, kGlyphBoxTop = 7.0f, kGlyphBoxStroke = 1.0f;

float scaleOf(float pixelSize) { return pixelSize / kUnitsPerLine; }

}  // namespace

float FallbackFont::lineHeight(float pixelSize) { return pixelSize; }

float FallbackFont::ascent(float pixelSize) { return kBaselineUnits * scaleOf(pixelSize); }

float FallbackFont::advance(char32_t codePoint, float pixelSize) {
    char text[2] = {printable(codePoint), '\0'};
    return static_cast<float>(stb_easy_font_width(text)) * scaleOf(pixelSize);
}

float FallbackFont::appendGlyph(char32_t codePoint, Vec2 pen, float pixelSize, Vec2 whiteUv,
                                std::vector<GlyphQuad>& out) {
    const float scale = scaleOf(pixelSize);
    if (!isPrintable(codePoint)) {
        const auto bar = [&](float x0, float y0, float x1, float y1) {
            out.push_back(GlyphQuad{pen + Vec2(x0, y0) * scale, pen + Vec2(x1, y1) * scale, whiteUv, whiteUv});
        };
        bar(kGlyphBoxLeft, 0.0f, kGlyphBoxRight, kGlyphBoxStroke);
        bar(kGlyphBoxLeft, kGlyphBoxTop - kGlyphBoxStroke, kGlyphBoxRight, kGlyphBoxTop);
        bar(kGlyphBoxLeft, kGlyphBoxStroke, kGlyphBoxLeft + kGlyphBoxStroke, kGlyphBoxTop - kGlyphBoxStroke);
        bar(kGlyphBoxRight - kGlyphBoxStroke, kGlyphBoxStroke, kGlyphBoxRight, kGlyphBoxTop - kGlyphBoxStroke);
        return advance(codePoint, pixelSize);
    }
    char text[2] = {printable(codePoint), '\0'};
    // Four vertices of 16 bytes per quad; one character has at most a few dozen segments.
    std::array<float, 4 * 4 * 64> buffer{};
    const int quads = stb_easy_font_print(0.0f, 0.0f, text, nullptr, buffer.data(), sizeof(buffer));
    for (int q = 0; q < quads; ++q) {
        const float* v = buffer.data() + static_cast<std::size_t>(q) * 16;
        // Corners 0 and 2 are opposite; each vertex is x, y, z, colour.
        const float x0 = v[0], y0 = v[1], x1 = v[8], y1 = v[9];
        GlyphQuad quad;
        quad.min = Vec2(pen.x + std::min(x0, x1) * scale, pen.y + (kBaselineUnits - std::max(y0, y1)) * scale);
        quad.max = Vec2(pen.x + std::max(x0, x1) * scale, pen.y + (kBaselineUnits - std::min(y0, y1)) * scale);
        quad.uvMin = whiteUv;
        quad.uvMax = whiteUv;
        out.push_back(quad);
    }
    return advance(codePoint, pixelSize);
}

}  // namespace ds
