#include "LayoutCheck.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/core/SceneObject.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/gl/FontAtlas.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiGeometry.h"
#include "platform/ui/UiSystem.h"

namespace app::test {

namespace {

using ds::UiRect;
using ds::fitAspect;
using ds::Vec2;

/// Edges that touch or cross by less than this many pixels do not count as overlapping.
constexpr float kSlackPixels = 1.0f;
/// A panel covers at least this share of its canvas's reference layout (as UiSystem counts them).
constexpr float kPanelShareOfCanvas = 0.1f;
/// How near (sum of channel differences, 0..765) a pixel must be to a text's colour, or to the
/// nearest pixel to it (thin strokes of small texts never reach the full colour), to count as glyph.
constexpr int kGlyphColourTolerance = 90;
/// A text whose nearest pixel is further than this from its colour is not seen at all (a thin
/// dash of a small text never gets near its full colour, but is seen).
constexpr int kUnseenDistance = 400;
constexpr int kLeastGlyphPixels = 4;

enum class Kind { Control, Text, Icon };

struct Element {
    Kind kind = Kind::Control;
    const ds::SceneObject* object = nullptr;
    std::string path;
    UiRect box;  ///< what is drawn, window pixels: a control's rectangle, a text's ink, an icon's picture
    const ds::Text* text = nullptr;
    Vec2 inkUnits{0.0f};   ///< a text's width and height, canvas units
    Vec2 rectUnits{0.0f};  ///< its box, canvas units
    int lines = 1;
};

struct Walk {
    const ds::FontAtlas& font;
    const ds::SpriteAtlas& sprites;
    std::vector<Element> elements;
    std::size_t topPanelStart = 0;
    const ds::SceneObject* topPanel = nullptr;
    UiRect topPanelBox;
    float panelPixels = 0.0f;
    Vec2 windowCentre{0.0f};
};

std::string pathOf(const ds::SceneObject& object) {
    std::string path = object.name();
    for (const ds::SceneObject* o = object.parent(); o != nullptr; o = o->parent()) path = o->name() + "/" + path;
    return path;
}

bool isAncestor(const ds::SceneObject& maybeAbove, const ds::SceneObject& object) {
    for (const ds::SceneObject* o = object.parent(); o != nullptr; o = o->parent()) {
        if (o == &maybeAbove) return true;
    }
    return false;
}

bool related(const Element& a, const Element& b) {
    return a.object == b.object || isAncestor(*a.object, *b.object) || isAncestor(*b.object, *a.object);
}

UiRect boundsOf(const ds::UiPlacement& placement, const UiRect& local) {
    ds::UiPlacement part = placement;
    part.rect = local;
    return part.screenBounds();
}

bool overlap(const UiRect& a, const UiRect& b) {
    const float across = std::min(a.max().x, b.max().x) - std::max(a.min.x, b.min.x);
    const float upDown = std::min(a.max().y, b.max().y) - std::max(a.min.y, b.min.y);
    return across > kSlackPixels && upDown > kSlackPixels;
}

bool inside(const UiRect& inner, const UiRect& outer) {
    return inner.min.x >= outer.min.x - kSlackPixels && inner.min.y >= outer.min.y - kSlackPixels &&
           inner.max().x <= outer.max().x + kSlackPixels && inner.max().y <= outer.max().y + kSlackPixels;
}

Vec2 alignmentOf(ds::TextAlignment alignment) {
    const int index = static_cast<int>(alignment);
    return Vec2(static_cast<float>(index % 3) * 0.5f, 1.0f - static_cast<float>(index / 3) * 0.5f);
}

void addText(const ds::Text& text, const ds::UiPlacement& placement, Walk& walk) {
    const float size = static_cast<float>(text.fontSize);
    float width = 0.0f;
    int lines = 0;
    std::size_t start = 0;
    while (start <= text.text.size()) {
        std::size_t end = text.text.find('\n', start);
        if (end == std::string::npos) end = text.text.size();
        width = std::max(width, walk.font.lineWidth(std::string_view(text.text).substr(start, end - start), size));
        ++lines;
        start = end + 1;
    }
    // The em box of each line: what the glyphs fill, leading left out.
    const Vec2 ink(width, size * static_cast<float>(lines));
    const UiRect& rect = placement.rect;
    const Vec2 align = alignmentOf(text.alignment);
    const UiRect inkRect{rect.min + (rect.size - ink) * align, ink};
    Element element;
    element.kind = Kind::Text;
    element.object = &text.object();
    element.path = pathOf(text.object());
    element.box = boundsOf(placement, inkRect);
    element.text = &text;
    element.inkUnits = ink;
    element.rectUnits = rect.size;
    element.lines = lines;
    walk.elements.push_back(std::move(element));
}

void addPictures(const ds::SceneObject& object, const ds::UiPlacement& placement, Walk& walk) {
    if (const auto* image = object.getComponent<ds::Image>(); image != nullptr && image->isActiveAndEnabled() &&
                                                              image->color.a > 0.05f) {
        const ds::SpriteFrame* frame = image->sprite.empty() ? nullptr : walk.sprites.find(image->sprite);
        const bool filledEmpty = image->imageType == ds::ImageType::Filled && image->fillAmount() <= 0.0f;
        // Plates, frames and plain rectangles lie behind things by design; icons are content.
        if (frame != nullptr && frame->border == ds::Vec4(0.0f) && !filledEmpty) {
            UiRect local = placement.rect;
            if (image->preserveAspect) local = fitAspect(local, frame->sizeTexels.x / frame->sizeTexels.y);
            const UiRect drawn = boundsOf(placement, local);
            // A picture over a quarter of the screen is a backdrop (a road under the title), not an icon.
            if (drawn.size.x * drawn.size.y < walk.panelPixels * 2.5f) {
                walk.elements.push_back(Element{Kind::Icon, &object, pathOf(object), drawn});
            }
        }
    }
    if (const auto* raw = object.getComponent<ds::RawImage>(); raw != nullptr && raw->isActiveAndEnabled() && raw->texture) {
        walk.elements.push_back(Element{Kind::Icon, &object, pathOf(object), placement.screenBounds()});
    }
}

bool isPanel(const ds::SceneObject& object, const ds::UiPlacement& placement, const Walk& walk) {
    const auto* graphic = object.getComponent<ds::Graphic>();
    if (graphic == nullptr || !graphic->raycastTarget || !graphic->isActiveAndEnabled() || graphic->color.a <= 0.0f) {
        return false;
    }
    const UiRect bounds = placement.screenBounds();
    return bounds.size.x * bounds.size.y >= walk.panelPixels && placement.containsScreenPoint(walk.windowCentre);
}

void walkTree(const ds::SceneObject& object, const ds::UiPlacement& placement, bool inControl, Walk& walk) {
    if (const auto* control = object.getComponent<ds::Selectable>(); control != nullptr && control->isActiveAndEnabled()) {
        walk.elements.push_back(Element{Kind::Control, &object, pathOf(object), placement.screenBounds()});
        inControl = true;
    } else if (!inControl && isPanel(object, placement, walk)) {
        walk.topPanelStart = walk.elements.size();
        walk.topPanel = &object;
        walk.topPanelBox = placement.screenBounds();
    }
    addPictures(object, placement, walk);
    if (const auto* text = object.getComponent<ds::Text>(); text != nullptr && text->isActiveAndEnabled() &&
                                                            !text->text.empty() && text->color.a > 0.05f) {
        addText(*text, placement, walk);
    }
    for (std::size_t i = 0; i < object.childCount(); ++i) {
        const ds::SceneObject& child = object.child(i);
        if (!child.activeInHierarchy() || child.isDestroying()) continue;
        walkTree(child, ds::placeChild(child, placement), inControl, walk);
    }
}

double channel(std::uint8_t value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const std::uint8_t* p) { return 0.2126 * channel(p[0]) + 0.7152 * channel(p[1]) + 0.0722 * channel(p[2]); }

double median(std::vector<double>& values) {
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

/// The contrast between a text's glyph pixels (those of its colour) and the ring of pixels two
/// pixels out from them: its outline, its plate or the scene behind it. Empty when no glyph
/// pixels are found.
std::optional<double> textContrast(const Element& text, const Frame& frame) {
    const ds::Color c = text.text->color;
    const int target[3] = {static_cast<int>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255.0f)),
                           static_cast<int>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255.0f)),
                           static_cast<int>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255.0f))};
    const int kMargin = std::max(3, static_cast<int>(text.box.size.y * 0.05f) + 2);
    const int x0 = std::max(0, static_cast<int>(std::floor(text.box.min.x)) - kMargin);
    const int x1 = std::min(frame.width, static_cast<int>(std::ceil(text.box.max().x)) + kMargin);
    const int y0 = std::max(0, static_cast<int>(std::floor(text.box.min.y)) - kMargin);
    const int y1 = std::min(frame.height, static_cast<int>(std::ceil(text.box.max().y)) + kMargin);
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    const int w = x1 - x0, h = y1 - y0;
    const auto pixel = [&](int x, int y) {  // y up from the bottom
        return frame.rgba->data() + (static_cast<std::size_t>(frame.height - 1 - y) * static_cast<std::size_t>(frame.width) +
                                     static_cast<std::size_t>(x)) * 4;
    };
    std::vector<std::uint8_t> core(static_cast<std::size_t>(w * h), 0);
    const auto at = [&](std::vector<std::uint8_t>& m, int x, int y) -> std::uint8_t& {
        return m[static_cast<std::size_t>((y - y0) * w + (x - x0))];
    };
    const auto away = [&](int x, int y) {
        const std::uint8_t* p = pixel(x, y);
        return std::abs(p[0] - target[0]) + std::abs(p[1] - target[1]) + std::abs(p[2] - target[2]);
    };
    int nearest = 765;
    for (int y = y0 + kMargin; y < y1 - kMargin; ++y) {
        for (int x = x0 + kMargin; x < x1 - kMargin; ++x) nearest = std::min(nearest, away(x, y));
    }
    if (nearest > kUnseenDistance) return std::nullopt;
    const int tolerance = nearest + kGlyphColourTolerance;
    int glyphs = 0;
    for (int y = y0 + kMargin; y < y1 - kMargin; ++y) {
        for (int x = x0 + kMargin; x < x1 - kMargin; ++x) {
            if (away(x, y) <= tolerance) {
                at(core, x, y) = 1;
                ++glyphs;
            }
        }
    }
    if (glyphs < kLeastGlyphPixels) return std::nullopt;
    // The ring lies just past the glyphs' soft edge, which widens with the text's size on the screen.
    const int ringDistance = std::max(2, static_cast<int>(std::lround(text.box.size.y / static_cast<float>(
                                                                         std::max(1, text.lines)) * 0.035f)));
    const auto far = static_cast<std::uint8_t>(ringDistance + 1);
    // Distance (in pixels, the larger of across and up) from the nearest glyph pixel, up to the ring's.
    std::vector<std::uint8_t> distance(core.size(), far);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (!at(core, x, y)) continue;
            for (int dy = -ringDistance; dy <= ringDistance; ++dy) {
                for (int dx = -ringDistance; dx <= ringDistance; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < x0 || ny < y0 || nx >= x1 || ny >= y1) continue;
                    std::uint8_t& d = at(distance, nx, ny);
                    d = std::min<std::uint8_t>(d, static_cast<std::uint8_t>(std::max(std::abs(dx), std::abs(dy))));
                }
            }
        }
    }
    std::vector<double> glyph, ring;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const std::uint8_t d = at(distance, x, y);
            // The glyph's colour as drawn: its most saturated pixels, not its soft edge.
            if (d == 0 && away(x, y) <= nearest + kGlyphColourTolerance / 3) glyph.push_back(luminance(pixel(x, y)));
            else if (d == ringDistance) ring.push_back(luminance(pixel(x, y)));
        }
    }
    if (ring.empty()) return std::nullopt;
    const double a = median(glyph), b = median(ring);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

}  // namespace

std::vector<std::string> checkLayout(const ds::Engine& engine, const ds::UiSystem& ui, const ds::FontAtlas& font,
                                     const ds::SpriteAtlas& sprites, const Frame& frame, float thumbPixels,
                                     bool modal) {
    const Vec2 screen(static_cast<float>(frame.width), static_cast<float>(frame.height));
    Walk walk{font, sprites, {}, 0, nullptr, {}, 0.0f, screen * 0.5f};
    std::vector<const ds::SceneObject*> roots;
    ds::collectRootCanvases(engine, roots);
    for (const ds::SceneObject* root : roots) {
        const auto& canvas = *root->getComponent<ds::Canvas>();
        const float scale = canvas.scaleFactor(screen);
        walk.panelPixels = kPanelShareOfCanvas * canvas.referenceResolution.x * canvas.referenceResolution.y * scale * scale;
        walkTree(*root, ds::canvasPlacement(canvas, screen), false, walk);
    }
    // What is under the top panel is out of sight (the panel hides or dims it).
    const std::vector<Element> shown(walk.elements.begin() + static_cast<std::ptrdiff_t>(walk.topPanelStart),
                                     walk.elements.end());

    std::vector<std::string> problems;
    const UiRect safe = ds::safeAreaPixels(screen);
    const auto box = [](const UiRect& r) {
        return fmt::format("[{:.0f},{:.0f} {:.0f}x{:.0f}]", r.min.x, r.min.y, r.size.x, r.size.y);
    };
    // A modal panel stands alone over the scene: what lies under it would show through it or
    // past its edge, as if drawn over it.
    for (std::size_t i = 0; modal && walk.topPanel != nullptr && i < walk.topPanelStart; ++i) {
        const Element& under = walk.elements[i];
        if (isAncestor(*under.object, *walk.topPanel) || !overlap(under.box, walk.topPanelBox)) continue;
        problems.push_back(fmt::format("under the modal panel: {} {} lies under {} {}", under.path, box(under.box),
                                       pathOf(*walk.topPanel), box(walk.topPanelBox)));
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const Element& a = shown[i];
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            const Element& b = shown[j];
            if (related(a, b) || !overlap(a.box, b.box)) continue;
            const bool bothContent = a.kind != Kind::Control && b.kind != Kind::Control;
            const bool bothControls = a.kind == Kind::Control && b.kind == Kind::Control;
            // Content drawn on a control it does not belong to, or two controls, or two contents.
            if (bothContent || bothControls || a.kind == Kind::Control || b.kind == Kind::Control) {
                problems.push_back(fmt::format("overlap: {} {} and {} {}", a.path, box(a.box), b.path, box(b.box)));
            }
        }
        if (a.kind == Kind::Control) {
            const auto* control = a.object->getComponent<ds::Selectable>();
            const Vec2 centre = a.box.center();
            if (ds::Selectable* reached = ui.selectableAt(engine, centre); reached != control) {
                const ds::Graphic* cover = ui.raycast(engine, centre);
                problems.push_back(fmt::format("covered: {} at its centre by {}", a.path,
                                               cover != nullptr ? pathOf(cover->object()) : std::string("nothing")));
            }
            // A control shown greyed out (a progress bar, a gift not yet due) is not pressed.
            if (control->interactable && std::min(a.box.size.x, a.box.size.y) < thumbPixels - 0.5f) {
                problems.push_back(fmt::format("under a thumb: {} {} is {:.0f}x{:.0f} px, a thumb needs {:.0f}", a.path,
                                               box(a.box), a.box.size.x, a.box.size.y, thumbPixels));
            }
        }
        if (a.kind != Kind::Icon && !inside(a.box, safe)) {
            problems.push_back(fmt::format("outside the safe area {}: {} {}", box(safe), a.path, box(a.box)));
        }
        if (a.kind == Kind::Text) {
            if (a.inkUnits.x > a.rectUnits.x + 0.5f || a.inkUnits.y > a.rectUnits.y + 0.5f) {
                problems.push_back(fmt::format("does not fit: {} \"{}\" needs {:.0f}x{:.0f}, has {:.0f}x{:.0f}", a.path,
                                               a.text->text, a.inkUnits.x, a.inkUnits.y, a.rectUnits.x, a.rectUnits.y));
            }
            if (a.text->color.a >= 0.99f) {
                const std::optional<double> contrast = textContrast(a, frame);
                if (!contrast) {
                    const ds::Color c = a.text->color;
                    problems.push_back(fmt::format("not seen: {} \"{}\" {} (no pixels of its colour {:.2f},{:.2f},{:.2f})", a.path,
                                                   a.text->text, box(a.box), c.r, c.g, c.b));
                } else if (*contrast < kLeastContrast) {
                    problems.push_back(fmt::format("contrast {:.2f}: {} \"{}\"", *contrast, a.path, a.text->text));
                }
            }
        }
    }
    return problems;
}

}  // namespace app::test
