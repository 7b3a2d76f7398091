#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

namespace ds {

/// An axis-aligned rectangle, y up: canvas units or screen pixels as the caller says.
struct UiRect {
    Vec2 min{0.0f};   ///< bottom-left corner
    Vec2 size{0.0f};

    Vec2 max() const { return min + size; }
    Vec2 center() const { return min + size * 0.5f; }
    /// Edges included.
    bool contains(Vec2 point) const {
        return point.x >= min.x && point.y >= min.y && point.x <= min.x + size.x && point.y <= min.y + size.y;
    }
};

/// Where a UI element sits, relative to its parent rectangle: the nearest RectTransform above it,
/// or its canvas. An object without a RectTransform passes its parent's rectangle on to its
/// children, and its own graphics fill it. A RectTransform on the outermost Canvas's object is
/// the whole canvas; its own fields are ignored.
///
/// The anchors are fractions of the parent rectangle (0,0 bottom-left, 1,1 top-right); the
/// element's size is the anchors' span plus `sizeDelta`; `anchoredPosition` places its `pivot`
/// (a fraction of its own size) relative to the pivot's point within the anchors. All in canvas
/// units.
class RectTransform : public Component {
    DS_COMPONENT(RectTransform)
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.0f, 0.0f};
    Vec2 sizeDelta{100.0f, 100.0f};
    /// Lay out inside the part of the parent that the screen's safe area covers (Screen's
    /// insets): for controls and texts anchored to the screen's edges, not for backdrops.
    bool insideSafeArea = false;
    /// A touch control's smallest side on the screen, in millimetres at the screen's density
    /// (Screen::dpi): smaller layouts grow about the pivot to it, so a thumb can hit the control
    /// on a small or dense screen. 0: no minimum.
    float minimumMillimetres = 0.0f;

    /// This element's rectangle inside `parent`, both in the same units.
    UiRect rectIn(const UiRect& parent) const;
    /// The box this element covers in window pixels for a window of `screenPixels`: its
    /// rectangle, or the box around it when it or an element above it is turned or scaled.
    UiRect screenRect(Vec2 screenPixels) const;

    static void describe(TypeBuilder<RectTransform>& t);
};

/// Where the element on the same object sits on a portrait screen (taller than wide), in place
/// of its RectTransform's own values: a phone held upright gets a layout of its own rather than
/// the landscape one squeezed. Same meaning as the RectTransform's fields; the RectTransform's
/// `insideSafeArea` holds for both.
class PortraitRect : public Component {
    DS_COMPONENT(PortraitRect)
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.0f, 0.0f};
    Vec2 sizeDelta{100.0f, 100.0f};
    /// The element and all in it drawn at this scale about its pivot: a dialog laid out for a
    /// wide screen fits a narrow one whole.
    float scale = 1.0f;

    UiRect rectIn(const UiRect& parent) const;

    static void describe(TypeBuilder<PortraitRect>& t);
};

}  // namespace ds
