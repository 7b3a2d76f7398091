#include "platform/render/gl/UiPainter.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"

namespace ds {

namespace {

constexpr float kRadialStepDegrees = 3.0f;

void pushTriangle(std::vector<UiVertex>& out, const UiVertex& a, const UiVertex& b, const UiVertex& c) {
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
}

/// Where a ray from `pivot` (inside or on the rectangle) at `degrees` leaves it.
Vec2 exitPoint(const UiRect& rect, Vec2 pivot, float degrees) {
    const float radians = glm::radians(degrees);
    const Vec2 direction(std::cos(radians), std::sin(radians));
    float t = 1e9f;
    const Vec2 low = rect.min, high = rect.max();
    for (int axis = 0; axis < 2; ++axis) {
        const float d = direction[axis];
        if (std::abs(d) < 1e-6f) continue;
        const float bound = d > 0.0f ? high[axis] : low[axis];
        t = std::min(t, std::max(0.0f, (bound - pivot[axis]) / d));
    }
    return pivot + direction * t;
}

/// Horizontal and vertical alignment of a label as fractions (0 left/bottom, 1 right/top).
Vec2 alignmentOf(TextAlignment alignment) {
    const int index = static_cast<int>(alignment);
    return Vec2(static_cast<float>(index % 3) * 0.5f, 1.0f - static_cast<float>(index / 3) * 0.5f);
}

}  // namespace

void UiPainter::paint(const Engine& engine, Vec2 screenPixels, std::vector<UiVertex>& out) {
    out.clear();
    m_canvasRoots.clear();
    m_textureQuads.clear();
    for (const SceneObject* object : engine.allObjects()) {
        if (object->isDestroying() || !object->activeInHierarchy()) continue;
        const Canvas* canvas = object->getComponent<Canvas>();
        if (canvas == nullptr || !canvas->isActiveAndEnabled() || Canvas::rootCanvasOf(*object) != canvas) continue;
        m_canvasRoots.push_back(object);
    }
    std::stable_sort(m_canvasRoots.begin(), m_canvasRoots.end(), [](const SceneObject* a, const SceneObject* b) {
        return a->getComponent<Canvas>()->sortingOrder < b->getComponent<Canvas>()->sortingOrder;
    });
    for (const SceneObject* root : m_canvasRoots) {
        const Canvas& canvas = *root->getComponent<Canvas>();
        const float scale = canvas.scaleFactor(screenPixels);
        paintTree(*root, UiRect{Vec2(0.0f), canvas.canvasSize(screenPixels)}, true, scale, out);
    }
}

void UiPainter::paintTree(const SceneObject& object, const UiRect& parentRect, bool isCanvasRoot, float scale,
                          std::vector<UiVertex>& out) {
    if (!object.activeInHierarchy() || object.isDestroying()) return;
    UiRect rect = parentRect;
    if (!isCanvasRoot) {
        if (const RectTransform* layout = object.getComponent<RectTransform>()) rect = layout->rectIn(parentRect);
    }
    const UiRect pixels{rect.min * scale, rect.size * scale};
    if (const Image* image = object.getComponent<Image>(); image != nullptr && image->isActiveAndEnabled()) {
        paintImage(*image, pixels, out);
    }
    if (const Text* text = object.getComponent<Text>(); text != nullptr && text->isActiveAndEnabled()) {
        paintText(*text, pixels, scale, out);
    }
    if (const RawImage* raw = object.getComponent<RawImage>(); raw != nullptr && raw->isActiveAndEnabled() && raw->texture) {
        m_textureQuads.push_back(UiTextureQuad{out.size(), raw, pixels});
    }
    for (std::size_t i = 0; i < object.childCount(); ++i) paintTree(object.child(i), rect, false, scale, out);
}

void UiPainter::solidQuad(const UiRect& pixels, const Color& color, std::vector<UiVertex>& out) const {
    if (pixels.size.x <= 0.0f || pixels.size.y <= 0.0f) return;
    const Vec2 uv = m_font->whiteUv();
    const UiVertex a{pixels.min, uv, color};
    const UiVertex b{Vec2(pixels.max().x, pixels.min.y), uv, color};
    const UiVertex c{pixels.max(), uv, color};
    const UiVertex d{Vec2(pixels.min.x, pixels.max().y), uv, color};
    pushTriangle(out, a, b, c);
    pushTriangle(out, a, c, d);
}

void UiPainter::radialFill(const UiRect& pixels, Vec2 pivot, float startDegrees, float sweepDegrees,
                           const Color& color, std::vector<UiVertex>& out) const {
    if (sweepDegrees <= 0.0f || pixels.size.x <= 0.0f || pixels.size.y <= 0.0f) return;
    const Vec2 uv = m_font->whiteUv();
    const int steps = std::max(1, static_cast<int>(std::ceil(sweepDegrees / kRadialStepDegrees)));
    // Clockwise, as the fill sweeps: the angle decreases in a y-up frame.
    Vec2 previous = exitPoint(pixels, pivot, startDegrees);
    for (int i = 1; i <= steps; ++i) {
        const float angle = startDegrees - sweepDegrees * static_cast<float>(i) / static_cast<float>(steps);
        const Vec2 next = exitPoint(pixels, pivot, angle);
        pushTriangle(out, UiVertex{pivot, uv, color}, UiVertex{previous, uv, color}, UiVertex{next, uv, color});
        previous = next;
    }
}

void UiPainter::paintImage(const Image& image, const UiRect& pixels, std::vector<UiVertex>& out) const {
    if (image.color.a <= 0.0f) return;
    if (image.imageType != ImageType::Filled) {
        solidQuad(pixels, image.color, out);
        return;
    }
    const float amount = image.fillAmount();
    const int origin = image.fillOrigin;
    const Vec2 low = pixels.min, high = pixels.max(), centre = pixels.center();
    switch (image.fillMethod) {
        case FillMethod::Horizontal: {
            UiRect part = pixels;
            part.size.x *= amount;
            if (origin == 1) part.min.x = high.x - part.size.x;
            solidQuad(part, image.color, out);
            break;
        }
        case FillMethod::Vertical: {
            UiRect part = pixels;
            part.size.y *= amount;
            if (origin == 1) part.min.y = high.y - part.size.y;
            solidQuad(part, image.color, out);
            break;
        }
        case FillMethod::Radial90: {
            const Vec2 corners[4] = {low, Vec2(low.x, high.y), high, Vec2(high.x, low.y)};
            const int corner = ((origin % 4) + 4) % 4;
            radialFill(pixels, corners[corner], 90.0f - 90.0f * static_cast<float>(corner), 90.0f * amount,
                       image.color, out);
            break;
        }
        case FillMethod::Radial180: {
            // Pivot on the middle of the origin edge (bottom, right, top, left), sweeping across the inside.
            const Vec2 edges[4] = {Vec2(centre.x, low.y), Vec2(high.x, centre.y), Vec2(centre.x, high.y),
                                   Vec2(low.x, centre.y)};
            const int edge = ((origin % 4) + 4) % 4;
            radialFill(pixels, edges[edge], 180.0f + 90.0f * static_cast<float>(edge), 180.0f * amount, image.color,
                       out);
            break;
        }
        case FillMethod::Radial360: {
            const float starts[4] = {-90.0f, 0.0f, 90.0f, 180.0f};
            radialFill(pixels, centre, starts[((origin % 4) + 4) % 4], 360.0f * amount, image.color, out);
            break;
        }
    }
}

void UiPainter::paintText(const Text& text, const UiRect& pixels, float scale, std::vector<UiVertex>& out) {
    if (text.text.empty() || text.color.a <= 0.0f || pixels.size.x <= 0.0f || pixels.size.y <= 0.0f) return;
    const float pixelSize = static_cast<float>(text.fontSize) * scale;
    if (pixelSize <= 0.0f) return;
    const std::string_view all = text.text;
    const float lineHeight = m_font->lineHeight(pixelSize);
    const std::size_t lineCount = static_cast<std::size_t>(std::count(all.begin(), all.end(), '\n')) + 1;
    const float blockHeight = lineHeight * static_cast<float>(lineCount);
    const Vec2 align = alignmentOf(text.alignment);
    const float blockTop = pixels.min.y + blockHeight + (pixels.size.y - blockHeight) * align.y;

    m_glyphs.clear();
    std::size_t start = 0;
    for (std::size_t line = 0; line < lineCount; ++line) {
        std::size_t end = all.find('\n', start);
        if (end == std::string_view::npos) end = all.size();
        const std::string_view piece = all.substr(start, end - start);
        const float width = m_font->lineWidth(piece, pixelSize);
        const float x = pixels.min.x + (pixels.size.x - width) * align.x;
        const float baseline = blockTop - m_font->ascent(pixelSize) - lineHeight * static_cast<float>(line);
        m_font->appendLine(piece, Vec2(x, baseline), pixelSize, m_glyphs);
        start = end + 1;
    }

    // Long texts are clipped to the label's rectangle, cutting glyphs (and their atlas area) at its edges.
    const Vec2 clipLow = pixels.min, clipHigh = pixels.max();
    for (const GlyphQuad& g : m_glyphs) {
        const Vec2 low = glm::max(g.min, clipLow);
        const Vec2 high = glm::min(g.max, clipHigh);
        if (high.x <= low.x || high.y <= low.y) continue;
        const Vec2 size = g.max - g.min;
        const auto uvAt = [&](Vec2 p) {
            const Vec2 f((size.x > 0.0f ? (p.x - g.min.x) / size.x : 0.0f),
                         (size.y > 0.0f ? (g.max.y - p.y) / size.y : 0.0f));
            return g.uvMin + (g.uvMax - g.uvMin) * f;
        };
        const UiVertex a{low, uvAt(low), text.color};
        const UiVertex b{Vec2(high.x, low.y), uvAt(Vec2(high.x, low.y)), text.color};
        const UiVertex c{high, uvAt(high), text.color};
        const UiVertex d{Vec2(low.x, high.y), uvAt(Vec2(low.x, high.y)), text.color};
        pushTriangle(out, a, b, c);
        pushTriangle(out, a, c, d);
    }
}

}  // namespace ds
