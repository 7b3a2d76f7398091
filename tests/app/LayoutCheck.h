#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"

namespace ds {
class FontAtlas;
class SpriteAtlas;
class UiSystem;
}  // namespace ds

namespace app::test {

/// A rendered frame to check: RGBA bytes, top row first.
struct Frame {
    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t>* rgba = nullptr;
};

/// The least contrast between a text's glyphs and the pixels right around them.
inline constexpr double kLeastContrast = 4.5;

/// Checks what the player sees of the interface as drawn in `frame`: the screen's top panel (the
/// last dialog or page drawn over the middle of the screen) and everything drawn over it.
///
/// - controls do not overlap one another, and no text or icon lies on a control it is not part of;
/// - texts and icons do not overlap one another (plates and frames behind them may);
/// - a pointer at a control's centre reaches that control;
/// - every text fits its box at its font size;
/// - controls and texts lie inside the screen's safe area;
/// - every text stands out from the pixels around its glyphs by kLeastContrast;
/// - every control is at least `thumbPixels` wide and tall, so a thumb can press it;
/// - with `modal` (a pause or end screen), nothing lies under the top panel: the scene's own
///   interface would show through it or past its edge.
///
/// Returns one line per problem, naming the elements by their paths from the canvas.
std::vector<std::string> checkLayout(const ds::Engine& engine, const ds::UiSystem& ui, const ds::FontAtlas& font,
                                     const ds::SpriteAtlas& sprites, const Frame& frame, float thumbPixels,
                                     bool modal = false);

}  // namespace app::test
