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
        .field("sizeDelta", &RectTransform::sizeDelta);
}

UiRect RectTransform::rectIn(const UiRect& parent) const {
    const Vec2 anchorLow = parent.min + parent.size * anchorMin;
    const Vec2 anchorHigh = parent.min + parent.size * anchorMax;
    const Vec2 size = (anchorHigh - anchorLow) + sizeDelta;
    const Vec2 pivotPoint = anchorLow + (anchorHigh - anchorLow) * pivot + anchoredPosition;
    return UiRect{pivotPoint - size * pivot, size};
}

UiRect RectTransform::parentRectOf(const SceneObject& object, Vec2 screenPixels) {
    const Canvas* root = Canvas::rootCanvasOf(object);
    if (root == nullptr) return UiRect{Vec2(0.0f), screenPixels};
    if (&root->object() == &object) return UiRect{Vec2(0.0f), root->canvasSize(screenPixels)};
    for (const SceneObject* o = object.parent(); o != nullptr; o = o->parent()) {
        if (const RectTransform* above = o->getComponent<RectTransform>()) return above->canvasRect(screenPixels);
        if (o == &root->object()) break;
    }
    return UiRect{Vec2(0.0f), root->canvasSize(screenPixels)};
}

UiRect RectTransform::canvasRect(Vec2 screenPixels) const {
    const UiRect parent = parentRectOf(object(), screenPixels);
    const Canvas* root = Canvas::rootCanvasOf(object());
    if (root != nullptr && &root->object() == &object()) return parent;
    return rectIn(parent);
}

UiRect RectTransform::screenRect(Vec2 screenPixels) const {
    return placementOf(object(), screenPixels).screenBounds();
}

}  // namespace ds
