#pragma once

#include "platform/core/Math.h"

namespace ds {

/// One textured rectangle of laid-out text: window pixels (y up) and atlas coordinates (v down,
/// as the atlas rows are stored). Solid pieces (the fallback font) use the atlas's white texel.
struct GlyphQuad {
    Vec2 min{0.0f};
    Vec2 max{0.0f};
    Vec2 uvMin{0.0f};  ///< at `min.x`, `max.y` (the glyph's top-left)
    Vec2 uvMax{0.0f};  ///< at `max.x`, `min.y` (its bottom-right)
};

}  // namespace ds
