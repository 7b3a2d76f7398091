#pragma once

#include <vector>

#include "platform/render/gl/GlyphQuad.h"

namespace ds {

/// The built-in font used when the font file cannot be read: a small segment font drawn as solid
/// rectangles, printable ASCII only (other characters show as a box). Readable, not pretty.
class FallbackFont {
public:
    /// Line height and ascent in pixels for text of `pixelSize`.
    static float lineHeight(float pixelSize);
    static float ascent(float pixelSize);
    /// Pen advance of `codePoint` at `pixelSize`.
    static float advance(char32_t codePoint, float pixelSize);
    /// Appends the rectangles of `codePoint` with its baseline start at `pen`; returns the advance.
    /// `whiteUv` is the atlas texel that makes a rectangle solid.
    static float appendGlyph(char32_t codePoint, Vec2 pen, float pixelSize, Vec2 whiteUv,
                             std::vector<GlyphQuad>& out);
};

}  // namespace ds
