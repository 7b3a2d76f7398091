/*
 * Turns the scene's active UI components into one flat list of coloured, textured triangles in
 * screen pixels. The walk starts at each root canvas and draws an object before its children, so
 * later triangles cover earlier ones. The component painters work in an object's own unturned
 * frame of canvas units, look up their picture with sourceFor and hand rectangles to quad, sliced
 * or radialFill, which place the corners on the screen. Pictures with a texture of their own go to
 * a separate list, keyed by their position in the triangle list, so the two lists belong to the
 * same paint.
 */
#include "platform/render/gl/UiPainter.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiPolyline.h"

namespace ds {

namespace {

// The largest angle one triangle of a radial fill spans. A triangle whose outer points lie on two
// sides of the rectangle runs straight between them, so a small step keeps it close to the corner.
constexpr float kRadialStepDegrees = 3.0f;
constexpr Color kFieldTextColor{0.08f, 0.08f, 0.1f, 1.0f};
constexpr Color kSliderFillColor{1.0f, 0.72f, 0.2f, 1.0f};
constexpr Color kSliderTrackColor{0.25f, 0.27f, 0.32f, 1.0f};
constexpr float kFieldPadding = 12.0f;  // canvas units

// The list has no indices: each triangle brings its own three vertices, and a quad costs six.
void pushTriangle(std::vector<UiVertex>& out, const UiVertex& a, const UiVertex& b, const UiVertex& c) {
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
}

/// Where a ray from `pivot` (inside or on the rectangle) at `degrees` leaves it.
Vec2 exitPoint(const UiRect& rect, Vec2 pivot, float degrees) {
    const float radians = glm::radians(degrees);
    const Vec2 direction(std::cos(radians), std::sin(radians));
    // Starts beyond any rectangle; the nearest side the ray meets then wins. From (50, 25) in a
    // 100 by 50 rectangle at 0 degrees, the right side gives t = 50 and the exit is (100, 25).
    float t = 1e9f;
    const Vec2 low = rect.min, high = rect.max();
    for (int axis = 0; axis < 2; ++axis) {
        const float d = direction[axis];
        // A ray parallel to this axis's sides never meets them, and dividing by its tiny component
        // would blow up.
        if (std::abs(d) < 1e-6f) continue;
        const float bound = d > 0.0f ? high[axis] : low[axis];
        // A pivot on the side itself may come out slightly negative by rounding; the clamp keeps
        // the exit from falling behind the pivot.
        t = std::min(t, std::max(0.0f, (bound - pivot[axis]) / d));
    }
    return pivot + direction * t;
}

/// Horizontal and vertical alignment of a label as fractions (0 left/bottom, 1 right/top).
Vec2 alignmentOf(TextAlignment alignment) {
    // Relies on the enumerators running row by row from the top, three to a row from left to
    // right: index 5 gives (1, 0.5), right and half way up.
    const int index = static_cast<int>(alignment);
    return Vec2(static_cast<float>(index % 3) * 0.5f, 1.0f - static_cast<float>(index / 3) * 0.5f);
}

/// The atlas coordinates at a point of `local`, for a source covering all of it.
Vec2 uvAt(const UiRect& local, Vec2 uvMin, Vec2 uvMax, Vec2 p) {
    // A side without length maps to fraction 0 instead of dividing by zero. The fractions are not
    // clamped, so a point outside the rectangle continues the mapping past its edges, which the
    // label rims use.
    const Vec2 f((local.size.x > 0.0f ? (p.x - local.min.x) / local.size.x : 0.0f),
                 (local.size.y > 0.0f ? (p.y - local.min.y) / local.size.y : 0.0f));
    // uvMin is the top-left: v grows downwards.
    return Vec2(uvMin.x + (uvMax.x - uvMin.x) * f.x, uvMax.y + (uvMin.y - uvMax.y) * f.y);
}

Color times(const Color& a, const Color& b) { return a * b; }

}  // namespace

// Measures how many atlas texels the triangle passes per screen pixel, along x or y, whichever is
// more. A triangle that spreads 20 texels over 10 pixels both ways gives 2: the picture is being
// shrunk to half.
float uiTexelsPerPixel(const UiVertex& a, const UiVertex& b, const UiVertex& c, Vec2 atlasTexels) {
    const Vec2 p1 = b.position - a.position;
    const Vec2 p2 = c.position - a.position;
    const float det = p1.x * p2.y - p2.x * p1.y;
    // The determinant is twice the signed area; a triangle squashed to a line has no such rate and
    // reports 0.
    if (std::abs(det) < 1e-6f) return 0.0f;
    // The texture coordinates are affine in the position: solve for their change per pixel.
    const Vec2 t1 = (b.uv - a.uv) * atlasTexels;
    const Vec2 t2 = (c.uv - a.uv) * atlasTexels;
    // The inverse of the 2 by 2 matrix of the edges, written out, applied to the texel changes
    // along those edges.
    const Vec2 perX = (t1 * p2.y - t2 * p1.y) / det;
    const Vec2 perY = (t2 * p1.x - t1 * p2.x) / det;
    return std::max(std::sqrt(perX.x * perX.x + perX.y * perX.y), std::sqrt(perY.x * perY.x + perY.y * perY.y));
}

// An input field being typed into shows the ring even when navigation did not put the focus there.
bool showsFocusRing(const Selectable& control) {
    if (control.hasNavigationFocus()) return true;
    const auto* field = dynamic_cast<const InputField*>(&control);
    return field != nullptr && field->isFocused();
}

// Replaces the contents of the given list; the texture quads must be cleared with it, as their
// positions count vertices in that list. The canvas roots are painted in the order collected, so a
// later canvas covers an earlier one.
void UiPainter::paint(const Engine& engine, Vec2 screenPixels, std::vector<UiVertex>& out) {
    out.clear();
    m_textureQuads.clear();
    collectRootCanvases(engine, m_canvasRoots);
    for (const SceneObject* root : m_canvasRoots) {
        // Dereferences the Canvas unchecked: each collected root has to carry one.
        paintTree(*root, canvasPlacement(*root->getComponent<Canvas>(), screenPixels), out);
    }
}

// Paints one object and everything below it. The order of the steps is the stacking order: plate,
// control parts, label, line, own-texture picture, children, focus ring. The placement is handed
// down, so each child is laid out against its parent's rectangle; the disabled tint is not, so
// children keep their own colours.
void UiPainter::paintTree(const SceneObject& object, const UiPlacement& placement, std::vector<UiVertex>& out) {
    const Selectable* control = object.getComponent<Selectable>();
    // A switched-off control counts as none: its object still shows its image and text, but
    // without shadow, tint, control parts or ring.
    if (control != nullptr && !control->isActiveAndEnabled()) control = nullptr;
    const Color tint = control != nullptr && !control->interactable ? kDisabledTint : Color(1.0f);
    if (const Image* image = object.getComponent<Image>(); image != nullptr && image->isActiveAndEnabled()) {
        // A control's plate stands off the screen on a soft shadow.
        if (control != nullptr && image->color.a > 0.5f && image->imageType != ImageType::Filled &&
            image->sprite == "button") {
            // The flag says whether the plate hides what lies under it. It takes the tint into
            // account, because a disabled control's plate may be see-through where the same plate
            // is solid when enabled.
            paintShadow(placement, image->color.a * tint.a >= 0.999f, out);
        }
        paintImage(*image, placement, tint, out);
    }
    if (control != nullptr) {
        if (const auto* slider = dynamic_cast<const Slider*>(control)) paintSlider(*slider, placement, out);
        else if (const auto* toggle = dynamic_cast<const Toggle*>(control)) paintToggle(*toggle, placement, out);
        else if (const auto* field = dynamic_cast<const InputField*>(control)) paintInputField(*field, placement, out);
    }
    if (const Text* text = object.getComponent<Text>(); text != nullptr && text->isActiveAndEnabled()) {
        paintLabel(text->text, static_cast<float>(text->fontSize), text->alignment, text->color, placement.rect,
                   placement, out, text->outlineColor, text->outlineWidth);
    }
    if (const UiPolyline* line = object.getComponent<UiPolyline>(); line != nullptr && line->isActiveAndEnabled()) {
        paintPolyline(*line, placement, out);
    }
    // A RawImage samples a texture of its own: the renderer draws it between the corners made
    // before it and those after, so it keeps its place in the stack (unturned, in its bounds).
    if (const RawImage* raw = object.getComponent<RawImage>(); raw != nullptr && raw->isActiveAndEnabled() && raw->texture) {
        m_textureQuads.push_back(UiTextureQuad{out.size(), raw, placement.screenBounds()});
    }
    for (std::size_t i = 0; i < object.childCount(); ++i) {
        const SceneObject& child = object.child(i);
        // Leaving out a child leaves out its whole subtree.
        if (!child.activeInHierarchy() || child.isDestroying()) continue;
        paintTree(child, placeChild(child, placement), out);
    }
    // Over the control's caption and pictures, so it shows whatever they cover.
    if (control != nullptr && showsFocusRing(*control)) paintFocusRing(placement, out);
}

// Finds the atlas area for a sprite name. An empty or unknown name yields the white spot with
// uvMin equal to uvMax, so every vertex reads the same texel and the shape comes out in its plain
// colour. Callers tell the two cases apart by the frame, which is set only for a sprite that was
// found.
UiPainter::Source UiPainter::sourceFor(std::string_view sprite) {
    Source source;
    source.uvMin = source.uvMax = m_font->whiteUv();
    if (sprite.empty()) return source;
    if (const SpriteFrame* frame = m_sprites->find(sprite)) {
        source.uvMin = frame->uvMin;
        source.uvMax = frame->uvMax;
        source.page = UiPage::Sprites;
        source.frame = frame;
        return source;
    }
    // Remembers the names already reported, so a missing sprite is logged once and not again on
    // each paint.
    if (std::find(m_unknownSprites.begin(), m_unknownSprites.end(), sprite) == m_unknownSprites.end()) {
        Log::warning("interface: no sprite named '{}'; drawing a plain rectangle", sprite);
        m_unknownSprites.emplace_back(sprite);
    }
    return source;
}

// Draws the part `local` of a picture that would cover `uvArea`. Keeping the two apart lets a
// caller cut a picture instead of squeezing it: with `local` the left half of `uvArea`, u runs
// only from uvMin to the middle.
void UiPainter::quad(const UiPlacement& placement, const UiRect& local, const UiRect& uvArea, const Source& source,
                     const Color& color, std::vector<UiVertex>& out) const {
    if (local.size.x <= 0.0f || local.size.y <= 0.0f) return;
    const float page = static_cast<float>(source.page);
    const auto corner = [&](Vec2 p) {
        return UiVertex{placement.screenPoint(p), uvAt(uvArea, source.uvMin, source.uvMax, p), color, page};
    };
    const Vec2 low = local.min, high = local.max();
    const UiVertex a = corner(low), b = corner(Vec2(high.x, low.y)), c = corner(high), d = corner(Vec2(low.x, high.y));
    // Both triangles share the diagonal from a to c and run the same way round, counter-clockwise
    // in the y-up frame.
    pushTriangle(out, a, b, c);
    pushTriangle(out, a, c, d);
}

// Draws a sprite as a grid of three by three cells, so its corners keep their size while the edges
// and the middle stretch. The source must have a frame, which is dereferenced unchecked. With
// `hollow` the middle cell is left out.
void UiPainter::sliced(const UiPlacement& placement, const UiRect& local, const Source& source, const Color& color,
                       std::vector<UiVertex>& out, bool hollow) const {
    const SpriteFrame& frame = *source.frame;
    // Borders keep one canvas unit per texel; a rectangle too small for both shrinks them alike.
    Vec4 border = frame.border;  // left, bottom, right, top
    const float across = border.x + border.z, upDown = border.y + border.w;
    // Borders of 12 and 12 in a rectangle 16 wide become 8 and 8, and the middle column vanishes.
    // Without this the slice lines would cross.
    if (across > local.size.x && across > 0.0f) {
        border.x *= local.size.x / across;
        border.z *= local.size.x / across;
    }
    if (upDown > local.size.y && upDown > 0.0f) {
        border.y *= local.size.y / upDown;
        border.w *= local.size.y / upDown;
    }
    const Vec2 low = local.min, high = local.max();
    const float xs[4] = {low.x, low.x + border.x, high.x - border.z, high.x};
    const float ys[4] = {low.y, low.y + border.y, high.y - border.w, high.y};
    // The atlas lines below use the sprite's own borders, not the shrunk ones, so a tight
    // rectangle squeezes the whole border picture rather than cropping it.
    const Vec2 uvPerTexel = (frame.uvMax - frame.uvMin) / frame.sizeTexels;
    // Atlas coordinates of the slice lines: u left to right, v bottom to top (v runs down).
    const float us[4] = {frame.uvMin.x, frame.uvMin.x + frame.border.x * uvPerTexel.x,
                         frame.uvMax.x - frame.border.z * uvPerTexel.x, frame.uvMax.x};
    const float vs[4] = {frame.uvMax.y, frame.uvMax.y - frame.border.y * uvPerTexel.y,
                         frame.uvMin.y + frame.border.w * uvPerTexel.y, frame.uvMin.y};
    const float page = static_cast<float>(source.page);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Cells without width or height, from a zero border or a shrunk middle, produce no
            // triangles.
            if (xs[column + 1] <= xs[column] || ys[row + 1] <= ys[row] || (hollow && row == 1 && column == 1)) continue;
            const auto corner = [&](int c, int r) {
                return UiVertex{placement.screenPoint(Vec2(xs[c], ys[r])), Vec2(us[c], vs[r]), color, page};
            };
            const UiVertex a = corner(column, row), b = corner(column + 1, row), c = corner(column + 1, row + 1),
                           d = corner(column, row + 1);
            pushTriangle(out, a, b, c);
            pushTriangle(out, a, c, d);
        }
    }
}

// Draws a sector of the picture as a fan of triangles around `pivot`, each reaching to the
// rectangle's edge. Texture coordinates come from the full rectangle, so the fan uncovers the
// picture without distorting it. The pivot has to lie inside the rectangle or on its edge.
void UiPainter::radialFill(const UiPlacement& placement, const UiRect& local, const Source& source, Vec2 pivot,
                           float startDegrees, float sweepDegrees, bool clockwise, const Color& color,
                           std::vector<UiVertex>& out) const {
    if (sweepDegrees <= 0.0f || local.size.x <= 0.0f || local.size.y <= 0.0f) return;
    const float page = static_cast<float>(source.page);
    const auto vertex = [&](Vec2 p) {
        return UiVertex{placement.screenPoint(p), uvAt(local, source.uvMin, source.uvMax, p), color, page};
    };
    // A sweep of 90 degrees takes 30 triangles; 100 degrees takes 34 of about 2.94 degrees each,
    // so no step exceeds the limit and the last one ends on the sweep's end.
    const int steps = std::max(1, static_cast<int>(std::ceil(sweepDegrees / kRadialStepDegrees)));
    // Clockwise the angle falls in a y-up frame.
    const float direction = clockwise ? -1.0f : 1.0f;
    const UiVertex centre = vertex(pivot);
    UiVertex previous = vertex(exitPoint(local, pivot, startDegrees));
    for (int i = 1; i <= steps; ++i) {
        // Each angle is worked out from the start and not added to the one before, so rounding
        // errors do not pile up.
        const float angle = startDegrees + direction * sweepDegrees * static_cast<float>(i) / static_cast<float>(steps);
        const UiVertex next = vertex(exitPoint(local, pivot, angle));
        pushTriangle(out, centre, previous, next);
        previous = next;
    }
}

// Draws the share of the picture that the fill amount gives: a cut rectangle for the straight
// methods, a fan for the radial ones. All pass the full rectangle for the texture, so the picture
// stays put as the amount changes.
void UiPainter::filled(const Image& image, const UiPlacement& placement, const UiRect& local, const Source& source,
                       const Color& color, std::vector<UiVertex>& out) const {
    const float amount = image.fillAmount();
    // Brings any origin into 0..3 for the tables below, negative ones too, since the remainder in
    // C++ keeps the sign: -1 becomes 3 and 5 becomes 1.
    const int origin = ((image.fillOrigin % 4) + 4) % 4;
    const bool clockwise = image.fillClockwise;
    const Vec2 low = local.min, high = local.max(), centre = local.center();
    switch (image.fillMethod) {
        case FillMethod::Horizontal: {
            UiRect part = local;
            part.size.x *= amount;
            // Origin 1 fills from the right: at 0.25 of a rectangle 200 wide, the part is 50 wide
            // and starts 150 in.
            if (image.fillOrigin == 1) part.min.x = high.x - part.size.x;
            quad(placement, part, local, source, color, out);
            break;
        }
        case FillMethod::Vertical: {
            UiRect part = local;
            part.size.y *= amount;
            // Likewise, origin 1 hangs the part from the top edge instead of standing it on the
            // bottom.
            if (image.fillOrigin == 1) part.min.y = high.y - part.size.y;
            quad(placement, part, local, source, color, out);
            break;
        }
        case FillMethod::Radial90: {
            // Pivot on the origin corner (bottom-left, top-left, top-right, bottom-right); the
            // quarter runs from the corner's vertical edge clockwise to its horizontal one.
            const Vec2 corners[4] = {low, Vec2(low.x, high.y), high, Vec2(high.x, low.y)};
            // Origin 0 sweeps from 90 degrees down to 0, origin 1 from 0 to -90. Counter-clockwise
            // starts 90 lower, at the other end of the same quarter, so a full fill covers the
            // same area either way.
            const float clockwiseStart = 90.0f - 90.0f * static_cast<float>(origin);
            radialFill(placement, local, source, corners[origin], clockwise ? clockwiseStart : clockwiseStart - 90.0f,
                       90.0f * amount, clockwise, color, out);
            break;
        }
        case FillMethod::Radial180: {
            // Pivot on the middle of the origin edge (bottom, right, top, left), sweeping the inside.
            const Vec2 edges[4] = {Vec2(centre.x, low.y), Vec2(high.x, centre.y), Vec2(centre.x, high.y),
                                   Vec2(low.x, centre.y)};
            // From the bottom edge the clockwise sweep goes from 180 through 90, straight up, to
            // 0; from the right edge it goes from 270 through 180 to 90. Counter-clockwise starts
            // at the far end of that half turn.
            const float clockwiseStart = 180.0f + 90.0f * static_cast<float>(origin);
            radialFill(placement, local, source, edges[origin], clockwise ? clockwiseStart : clockwiseStart - 180.0f,
                       180.0f * amount, clockwise, color, out);
            break;
        }
        case FillMethod::Radial360: {
            // From the middle of the origin edge (bottom, right, top, left), around the centre.
            const float starts[4] = {-90.0f, 0.0f, 90.0f, 180.0f};
            radialFill(placement, local, source, centre, starts[origin], 360.0f * amount, clockwise, color, out);
            break;
        }
    }
}

// Chooses how an image is drawn. A fully clear colour returns before the sprite is looked up, so
// an invisible image does not even log a missing one.
void UiPainter::paintImage(const Image& image, const UiPlacement& placement, Color tint, std::vector<UiVertex>& out) {
    const Color color = times(image.color, tint);
    if (color.a <= 0.0f) return;
    const Source source = sourceFor(image.sprite);
    UiRect local = placement.rect;
    // A sprite without borders has nothing to slice and takes the plain path below, where
    // preserveAspect counts again.
    const bool slicedSprite = image.imageType == ImageType::Sliced && source.frame != nullptr &&
                              source.frame->border != Vec4(0.0f);
    if (image.preserveAspect && !slicedSprite && source.frame != nullptr) {
        local = fitAspect(local, source.frame->sizeTexels.x / source.frame->sizeTexels.y);
    }
    if (slicedSprite) sliced(placement, local, source, color, out);
    else if (image.imageType == ImageType::Filled) filled(image, placement, local, source, color, out);
    else if (source.frame != nullptr) {
        // Only the part with any cover: clear texels would cost the software renderer as much
        // per pixel as any other, for nothing.
        const Vec4& seen = source.frame->visible;
        // The visible area is in fractions from the bottom-left. With 0.1 to 0.9 across a
        // rectangle 100 wide, only 10 to 90 is drawn, and the texture still maps to the full
        // width, so nothing shifts.
        const UiRect part{local.min + local.size * Vec2(seen.x, seen.y), local.size * Vec2(seen.z - seen.x, seen.w - seen.y)};
        quad(placement, part, local, source, color, out);
    } else {
        quad(placement, local, local, source, color, out);
    }
}

// Without a shadow sprite there is no shadow at all, rather than a dark plain rectangle.
void UiPainter::paintShadow(const UiPlacement& placement, bool opaquePlate, std::vector<UiVertex>& out) {
    const Source shadow = sourceFor("shadow");
    if (shadow.frame == nullptr) return;
    const UiRect& rect = placement.rect;
    // With a drop of 10 the shadow sticks out 6 on the left and right and 16 below, while its top
    // edge lies 4 under the plate's top, as if lit from above.
    const UiRect below{rect.min - Vec2(kShadowDrop * 0.6f, kShadowDrop * 1.6f), rect.size + Vec2(kShadowDrop * 1.2f)};
    // The shadow's middle lies wholly under the plate's own middle and rounded corners while
    // neither is shrunk (a plate at least both borders across); an opaque plate hides it.
    const Vec4& border = shadow.frame->border;
    const bool fullBorders = rect.size.x >= border.x + border.z + kShadowDrop * 2.0f &&
                             rect.size.y >= border.y + border.w + kShadowDrop * 2.0f;
    // Leaving out the middle saves blending pixels that the plate is about to cover.
    sliced(placement, below, shadow, Color(0.0f, 0.0f, 0.0f, 0.45f), out, opaquePlate && fullBorders);
}

// Lays out the whole label first, one line per newline and without wrapping, and then emits its
// triangles: all rims, then all glyphs. The glyph list is a member that is reused, so its contents
// last only until the next label.
void UiPainter::paintLabel(std::string_view text, float fontSize, TextAlignment alignment, const Color& color,
                           const UiRect& box, const UiPlacement& placement, std::vector<UiVertex>& out,
                           const Color& outline, float outlineWidth) {
    if (text.empty() || color.a <= 0.0f || box.size.x <= 0.0f || box.size.y <= 0.0f || fontSize <= 0.0f) return;
    // Laid out in canvas units in the label's own frame; the placement scales and turns it.
    const float lineHeight = m_font->lineHeight(fontSize);
    // A newline at the very end counts as one more, empty line, which moves the text up under
    // bottom or middle alignment.
    const std::size_t lineCount = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    const float blockHeight = lineHeight * static_cast<float>(lineCount);
    const Vec2 align = alignmentOf(alignment);
    // The top of the text block. A block of 40 in a box of 100 from y = 0 has its top at 100, 70
    // or 40 for top, middle and bottom alignment. A block taller than the box overflows away from
    // the aligned edge.
    const float blockTop = box.min.y + blockHeight + (box.size.y - blockHeight) * align.y;

    m_glyphs.clear();
    std::size_t start = 0;
    for (std::size_t line = 0; line < lineCount; ++line) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view piece = text.substr(start, end - start);
        const float width = m_font->lineWidth(piece, fontSize);
        // Each line is aligned by its own width. A line wider than the box makes the difference
        // negative, so it runs out on the side away from its alignment, or on both sides when
        // centred.
        const float x = box.min.x + (box.size.x - width) * align.x;
        const float baseline = blockTop - m_font->ascent(fontSize) - lineHeight * static_cast<float>(line);
        m_font->appendLine(piece, Vec2(x, baseline), fontSize, m_glyphs);
        // After the last line this may pass the end of the text, but the line count stops the loop
        // before substr could be called with it.
        start = end + 1;
    }

    // Long texts are clipped to the label's rectangle (and its outline's margin), cutting glyphs
    // (and their atlas area) at its edges.
    const float margin = outline.a > 0.0f ? std::max(0.0f, outlineWidth) : 0.0f;
    const Vec2 clipLow = box.min - Vec2(margin), clipHigh = box.max() + Vec2(margin);
    const float page = static_cast<float>(UiPage::Font);
    if (margin > 0.0f) {
        // The rims of the whole label under all its glyphs: a neighbour's rim never covers a glyph.
        const Color rim(outline.r, outline.g, outline.b, outline.a * color.a);
        const float rimPage = static_cast<float>(UiPage::FontRim);
        for (const GlyphQuad& g : m_glyphs) {
            const Vec2 size = g.max - g.min;
            // Glyphs without area have no rim, and their size must not reach the division below.
            if (size.x <= 0.0f || size.y <= 0.0f) continue;
            const Vec2 low = glm::max(g.min - Vec2(margin), clipLow);
            const Vec2 high = glm::min(g.max + Vec2(margin), clipHigh);
            if (high.x <= low.x || high.y <= low.y) continue;
            // Sorted so that the reach comes out positive. A glyph 10 units wide over 0.02 of the
            // atlas with a margin of 2 has a reach of 0.004.
            const Vec2 uvLow = glm::min(g.uvMin, g.uvMax), uvHigh = glm::max(g.uvMin, g.uvMax);
            const Vec2 reach = (uvHigh - uvLow) / size * margin;
            // A solid piece (the fallback font) reads one white texel: a sliver of area round it.
            constexpr float kSliver = 1e-4f;
            const Vec4 area = reach.x > 0.0f && reach.y > 0.0f
                                  ? Vec4(uvLow, uvHigh)
                                  : Vec4(uvLow - Vec2(kSliver), uvHigh + Vec2(kSliver));
            // The glyph's size without the margin: corners in the margin get coordinates beyond
            // the glyph's own area, and each vertex carries that area along to mark where it ends.
            const UiRect whole{g.min, size};
            const auto corner = [&](Vec2 p) {
                return UiVertex{placement.screenPoint(p), uvAt(whole, g.uvMin, g.uvMax, p), rim, rimPage, reach, area};
            };
            const UiVertex a = corner(low), b = corner(Vec2(high.x, low.y)), c = corner(high), d = corner(Vec2(low.x, high.y));
            pushTriangle(out, a, b, c);
            pushTriangle(out, a, c, d);
        }
    }
    for (const GlyphQuad& g : m_glyphs) {
        const Vec2 low = glm::max(g.min, clipLow);
        const Vec2 high = glm::min(g.max, clipHigh);
        // Drops glyphs that lie wholly outside the clip area, and those without any size.
        if (high.x <= low.x || high.y <= low.y) continue;
        const UiRect whole{g.min, g.max - g.min};
        const auto corner = [&](Vec2 p) {
            return UiVertex{placement.screenPoint(p), uvAt(whole, g.uvMin, g.uvMax, p), color, page};
        };
        const UiVertex a = corner(low), b = corner(Vec2(high.x, low.y)), c = corner(high), d = corner(Vec2(low.x, high.y));
        pushTriangle(out, a, b, c);
        pushTriangle(out, a, c, d);
    }
}

// Draws the bar, its filled part and the handle. One code path serves all four directions: `axis`
// is the one the value moves along and `1 - axis` is the thickness.
void UiPainter::paintSlider(const Slider& slider, const UiPlacement& placement, std::vector<UiVertex>& out) {
    UiRect track = placement.rect;
    if (track.size.x <= 0.0f || track.size.y <= 0.0f) return;
    const float t = slider.normalizedValue();
    const bool across = slider.direction == SliderDirection::LeftToRight || slider.direction == SliderDirection::RightToLeft;
    const bool reversed = slider.direction == SliderDirection::RightToLeft || slider.direction == SliderDirection::TopToBottom;
    const int axis = across ? 0 : 1;
    const Color dim = slider.interactable ? Color(1.0f) : kDisabledTint;
    // A bar of 10 in an area 40 thick starts 15 in. When the thickness is zero or not smaller than
    // the area, the whole rectangle is the track and no separate track is drawn, so the object's
    // own image shows there.
    if (slider.barThickness > 0.0f && slider.barThickness < track.size[1 - axis]) {
        // The bar in the middle of a larger touch area, on a track of its own.
        track.min[1 - axis] += (track.size[1 - axis] - slider.barThickness) * 0.5f;
        track.size[1 - axis] = slider.barThickness;
        quad(placement, track, track, sourceFor(""), times(kSliderTrackColor, dim), out);
    }
    UiRect fill = track;
    fill.size[axis] *= t;
    // A reversed slider grows from the far end, so the fill is pushed against it.
    if (reversed) fill.min[axis] = track.max()[axis] - fill.size[axis];
    quad(placement, fill, fill, sourceFor(""), times(kSliderFillColor, dim), out);
    // The handle: a disc on the value, a little larger than the track is thick.
    const float thickness = track.size[1 - axis];
    const float diameter = thickness * 1.6f;
    Vec2 centre = track.center();
    // The centre sits on the moving end of the fill, so at either end of the range half of the
    // disc reaches past the track.
    centre[axis] = reversed ? track.max()[axis] - track.size[axis] * t : track.min[axis] + track.size[axis] * t;
    const Source knob = sourceFor("circle");
    const UiRect handle{centre - Vec2(diameter * 0.5f), Vec2(diameter)};
    quad(placement, handle, handle, knob, times(Color(1.0f), dim), out);
}

// Only the tick is drawn here, and nothing while the toggle is off; a box around it is up to the
// object's image.
void UiPainter::paintToggle(const Toggle& toggle, const UiPlacement& placement, std::vector<UiVertex>& out) {
    if (!toggle.isOn()) return;
    const Source mark = sourceFor("tick");
    UiRect box = fitAspect(placement.rect, 1.0f);
    // 0.15 on each side and 0.7 between them keep the tick centred: in a square of 40 it is 28
    // wide, 6 from each edge.
    box = UiRect{box.min + box.size * 0.15f, box.size * 0.7f};
    quad(placement, box, box, mark, toggle.interactable ? Color(1.0f) : kDisabledTint, out);
}

// Draws the typed text and, while the field has focus, a caret after its last character. The text
// goes through paintLabel, whose clipping to the padded rectangle hides what does not fit.
void UiPainter::paintInputField(const InputField& field, const UiPlacement& placement, std::vector<UiVertex>& out) {
    const UiRect rect = placement.rect;
    const UiRect inner{rect.min + Vec2(kFieldPadding, 0.0f), rect.size - Vec2(2.0f * kFieldPadding, 0.0f)};
    if (inner.size.x <= 0.0f || inner.size.y <= 0.0f) return;
    // Half the field's height, within limits: a field 60 high gets size 30, one 120 high gets 48.
    const float fontSize = std::clamp(rect.size.y * 0.5f, 10.0f, 48.0f);
    const std::string& text = field.text();
    const float width = m_font->lineWidth(text, fontSize);
    // While typing, a text longer than the field shows its end, where the caret is.
    const bool showEnd = field.isFocused() && width > inner.size.x;
    const TextAlignment alignment = showEnd ? TextAlignment::MiddleRight : TextAlignment::MiddleLeft;
    const Color color = field.interactable ? kFieldTextColor : times(kFieldTextColor, kDisabledTint);
    paintLabel(text, fontSize, alignment, color, inner, placement, out);
    if (!field.isFocused()) return;
    const float caretX = showEnd ? inner.max().x : inner.min.x + width;
    const float caretHeight = m_font->lineHeight(fontSize);
    // The bar is 2 wide, and the limit keeps it inside the padding when the text reaches the right
    // edge.
    const UiRect caret{Vec2(std::min(caretX + 1.0f, inner.max().x - 2.0f), rect.center().y - caretHeight * 0.5f),
                       Vec2(2.0f, caretHeight)};
    quad(placement, caret, caret, sourceFor(""), kFieldTextColor, out);
}

// Draws a line through points given as fractions of the object's rectangle, so it stretches with
// the layout; the width is in canvas units and does not.
void UiPainter::paintPolyline(const UiPolyline& line, const UiPlacement& placement, std::vector<UiVertex>& out) {
    const std::size_t n = line.points.size();
    if (n < 2 || line.color.a <= 0.0f || line.width <= 0.0f) return;
    const UiRect& rect = placement.rect;
    const Source white = sourceFor("");
    const float page = static_cast<float>(white.page);
    // The wrap gives a closed line its last segment, from the final point back to the first.
    const auto at = [&](std::size_t i) { return rect.min + line.points[i % n] * rect.size; };
    const float half = line.width * 0.5f;
    const auto vertex = [&](Vec2 p) { return UiVertex{placement.screenPoint(p), white.uvMin, line.color, page}; };
    // Four points make four segments when closed and three when open.
    const std::size_t segments = line.closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        const Vec2 a = at(i), b = at(i + 1);
        const Vec2 along = b - a;
        const float length = glm::length(along);
        // Repeated points have no direction, and dividing by their length would spoil the
        // vertices.
        if (length <= 1e-4f) continue;
        // Each segment runs half a width past its ends, so the joins close without gaps.
        const Vec2 d = along / length * half;
        // A quarter turn of `d`, which is already half a width long, so it needs no further
        // scaling.
        const Vec2 side(-d.y, d.x);
        const UiVertex p0 = vertex(a - d + side), p1 = vertex(a - d - side), p2 = vertex(b + d - side), p3 = vertex(b + d + side);
        pushTriangle(out, p0, p1, p2);
        pushTriangle(out, p0, p2, p3);
    }
}

void UiPainter::paintFocusRing(const UiPlacement& placement, std::vector<UiVertex>& out) {
    const Source ring = sourceFor("focus_ring");
    const UiRect around{placement.rect.min - Vec2(kFocusRingMargin), placement.rect.size + Vec2(2.0f * kFocusRingMargin)};
    // The slicing needs a frame, so without a ring sprite no ring is drawn.
    if (ring.frame != nullptr) sliced(placement, around, ring, kFocusColor, out);
}

}  // namespace ds
