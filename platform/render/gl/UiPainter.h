#pragma once

#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/render/gl/FontAtlas.h"
#include "platform/ui/RectTransform.h"

namespace ds {

class Image;
class RawImage;
class Text;

/// One corner of a UI triangle: window pixels (origin bottom-left, y up), atlas coordinates and
/// the tint (linear RGBA).
struct UiVertex {
    Vec2 position{0.0f};
    Vec2 uv{0.0f};
    Color color{1.0f};
};

/// A RawImage in the layout: the renderer draws it after the first `vertex` triangle corners and
/// before the rest, so it stacks like any other element.
struct UiTextureQuad {
    std::size_t vertex = 0;
    const RawImage* image = nullptr;
    UiRect pixels;
};

/// Lays out what every canvas shows as triangles, with no GL: canvases by sortingOrder (equal
/// orders in creation order), each tree in hierarchy order (parents under children, earlier
/// siblings under later ones) — the order UiSystem hit-tests in reverse, through the same
/// RectTransform rectangles and canvas scale.
class UiPainter {
public:
    explicit UiPainter(const FontAtlas& font) : m_font(&font) {}

    /// Replaces `out` with the triangles of the whole UI for a window of `screenPixels`.
    void paint(const Engine& engine, Vec2 screenPixels, std::vector<UiVertex>& out);
    /// The RawImages of the last paint, in drawing order.
    const std::vector<UiTextureQuad>& textureQuads() const { return m_textureQuads; }

private:
    void paintTree(const SceneObject& object, const UiRect& parentRect, bool isCanvasRoot, float scale,
                   std::vector<UiVertex>& out);
    void paintImage(const Image& image, const UiRect& pixels, std::vector<UiVertex>& out) const;
    void paintText(const Text& text, const UiRect& pixels, float scale, std::vector<UiVertex>& out);
    void solidQuad(const UiRect& pixels, const Color& color, std::vector<UiVertex>& out) const;
    void radialFill(const UiRect& pixels, Vec2 pivot, float startDegrees, float sweepDegrees, const Color& color,
                    std::vector<UiVertex>& out) const;

    const FontAtlas* m_font;
    std::vector<const SceneObject*> m_canvasRoots;  // reused every frame
    std::vector<GlyphQuad> m_glyphs;                // reused every frame
    std::vector<UiTextureQuad> m_textureQuads;      // reused every frame
};

}  // namespace ds
