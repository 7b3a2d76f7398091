#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/gl/FontAtlas.h"
#include "platform/ui/UiGeometry.h"

namespace ds {

class Image;
class InputField;
class RawImage;
class Selectable;
class Slider;
class Text;
class Toggle;
class UiPolyline;
enum class TextAlignment;

/// The texture a UI vertex samples, and how: the font atlas's coverage, a sprite's colours, or
/// the rim round outlined glyphs (the font atlas read at eight points round each pixel).
enum class UiPage { Font = 0, Sprites = 1, FontRim = 2 };

/// One corner of a UI triangle: window pixels (origin bottom-left, y up), atlas coordinates, the
/// tint (linear RGBA) and which atlas (a UiPage, as a float for the vertex stream). Rim corners
/// also carry how far the outline reaches in atlas coordinates (x and y) and their glyph's area
/// of the atlas (min u, min v, max u, max v), outside which the rim reads no coverage.
struct UiVertex {
    Vec2 position{0.0f};
    Vec2 uv{0.0f};
    Color color{1.0f};
    float page = 0.0f;
    Vec2 rimReach{0.0f};
    Vec4 glyphArea{0.0f};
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
/// placements (UiGeometry: RectTransform rectangles, the canvas scale, turns and scales).
///
/// Draws images (sprites from the SpriteAtlas by name, sliced, filled, aspect kept), labels
/// (clipped to their rectangles), the state of controls the model holds without a graphic (a
/// slider's value, a toggle's mark, an input field's text and caret), dims controls that are not
/// interactable, and rings the control that has the focus.
class UiPainter {
public:
    UiPainter(const FontAtlas& font, const SpriteAtlas& sprites) : m_font(&font), m_sprites(&sprites) {}

    /// Replaces `out` with the triangles of the whole UI for a window of `screenPixels`.
    void paint(const Engine& engine, Vec2 screenPixels, std::vector<UiVertex>& out);
    /// The RawImages of the last paint, in drawing order.
    const std::vector<UiTextureQuad>& textureQuads() const { return m_textureQuads; }

    /// The tint multiplied into a control's own image while it is not interactable.
    static constexpr Color kDisabledTint{0.6f, 0.6f, 0.6f, 0.75f};
    static constexpr Color kFocusColor{1.0f, 0.85f, 0.2f, 1.0f};
    /// How far the focus ring lies outside the control, canvas units.
    static constexpr float kFocusRingMargin = 6.0f;
    /// How far the shadow under a control's plate falls, canvas units.
    static constexpr float kShadowDrop = 5.0f;

private:
    /// Where an image's pixels come from: a sprite, or the font atlas's white texel.
    struct Source {
        Vec2 uvMin{0.0f};  ///< top-left
        Vec2 uvMax{0.0f};  ///< bottom-right
        UiPage page = UiPage::Font;
        const SpriteFrame* frame = nullptr;
    };

    void paintTree(const SceneObject& object, const UiPlacement& placement, std::vector<UiVertex>& out);
    void paintImage(const Image& image, const UiPlacement& placement, Color tint, std::vector<UiVertex>& out);
    /// With an `outline` of some alpha, a rim under the glyphs first: each glyph's quad grown by
    /// `outlineWidth` canvas units, covered where the glyph lies within that reach in one of
    /// eight directions (the look of eight shifted copies, in one pass).
    void paintLabel(std::string_view text, float fontSize, TextAlignment alignment, const Color& color,
                    const UiRect& box, const UiPlacement& placement, std::vector<UiVertex>& out,
                    const Color& outline = Color(0.0f), float outlineWidth = 0.0f);
    /// A soft shadow under a control's plate; under an opaque plate without its middle, which the
    /// plate hides (blended pixels are what the software renderer pays for).
    void paintShadow(const UiPlacement& placement, bool opaquePlate, std::vector<UiVertex>& out);
    void paintSlider(const Slider& slider, const UiPlacement& placement, std::vector<UiVertex>& out);
    void paintToggle(const Toggle& toggle, const UiPlacement& placement, std::vector<UiVertex>& out);
    void paintInputField(const InputField& field, const UiPlacement& placement, std::vector<UiVertex>& out);
    void paintFocusRing(const UiPlacement& placement, std::vector<UiVertex>& out);
    void paintPolyline(const UiPolyline& line, const UiPlacement& placement, std::vector<UiVertex>& out);

    Source sourceFor(std::string_view sprite);
    void quad(const UiPlacement& placement, const UiRect& local, const UiRect& uvArea, const Source& source,
              const Color& color, std::vector<UiVertex>& out) const;
    /// `hollow` leaves the middle slice out.
    void sliced(const UiPlacement& placement, const UiRect& local, const Source& source, const Color& color,
                std::vector<UiVertex>& out, bool hollow = false) const;
    void filled(const Image& image, const UiPlacement& placement, const UiRect& local, const Source& source,
                const Color& color, std::vector<UiVertex>& out) const;
    void radialFill(const UiPlacement& placement, const UiRect& local, const Source& source, Vec2 pivot,
                    float startDegrees, float sweepDegrees, bool clockwise, const Color& color,
                    std::vector<UiVertex>& out) const;

    const FontAtlas* m_font;
    const SpriteAtlas* m_sprites;
    std::vector<const SceneObject*> m_canvasRoots;  // reused every frame
    std::vector<GlyphQuad> m_glyphs;                // reused every frame
    std::vector<std::string> m_unknownSprites;      // named once in the log each
    std::vector<UiTextureQuad> m_textureQuads;      // reused every frame
};

/// How many atlas texels one screen pixel of the triangle a-b-c spans at most, along the screen's
/// x or y (the figure a sampler takes its mip level from: up to 1 the atlas is magnified, and only
/// its full-size level is read). 0 for a triangle with no area; the uvs are fractions of an atlas
/// of `atlasTexels`.
float uiTexelsPerPixel(const UiVertex& a, const UiVertex& b, const UiVertex& c, Vec2 atlasTexels);

/// Whether `control` shows the focus ring: it has the keyboard/gamepad focus, or it is an input
/// field being edited.
bool showsFocusRing(const Selectable& control);

}  // namespace ds
