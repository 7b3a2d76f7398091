/*
 * Computes element rectangles from anchors, pivot, offset and size. Both the normal and the
 * portrait component feed their own values through one shared formula, while screenRect leaves the
 * whole placement to placementOf.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiGeometry.h"

namespace ds {

DS_DEFINE_COMPONENT(RectTransform, Component)

void RectTransform::describe(TypeBuilder<RectTransform>& t) {
    t.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta)
        .field("insideSafeArea", &RectTransform::insideSafeArea)
        .field("minimumMillimetres", &RectTransform::minimumMillimetres);
}

namespace {
// Anchors stretched over a 1280 by 720 parent at the origin, with sizeDelta (-40, -40), a centred
// pivot and no offset, give size 1240 by 680, pivot point (640, 360) and min (20, 20). With equal
// anchors the span is zero and sizeDelta alone is the size.
UiRect anchoredRect(const UiRect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition,
                    Vec2 sizeDelta) {
    const Vec2 anchorLow = parent.min + parent.size * anchorMin;
    const Vec2 anchorHigh = parent.min + parent.size * anchorMax;
    const Vec2 size = (anchorHigh - anchorLow) + sizeDelta;
    const Vec2 pivotPoint = anchorLow + (anchorHigh - anchorLow) * pivot + anchoredPosition;
    return UiRect{pivotPoint - size * pivot, size};
}
}  // namespace

// Uses the five layout fields only; insideSafeArea and minimumMillimetres play no part here.
UiRect RectTransform::rectIn(const UiRect& parent) const {
    return anchoredRect(parent, anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta);
}

DS_DEFINE_COMPONENT(PortraitRect, Component)

void PortraitRect::describe(TypeBuilder<PortraitRect>& t) {
    t.field("anchorMin", &PortraitRect::anchorMin)
        .field("anchorMax", &PortraitRect::anchorMax)
        .field("pivot", &PortraitRect::pivot)
        .field("anchoredPosition", &PortraitRect::anchoredPosition)
        .field("sizeDelta", &PortraitRect::sizeDelta)
        .field("scale", &PortraitRect::scale);
}

// The scale field is not applied to this result.
UiRect PortraitRect::rectIn(const UiRect& parent) const {
    return anchoredRect(parent, anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta);
}

UiRect RectTransform::screenRect(Vec2 screenPixels) const {
    return placementOf(object(), screenPixels).screenBounds();
}

}  // namespace ds
