/*
 * Restacks from scratch on each call, overwriting the rows' anchors, pivot and position, so hidden
 * or dying rows leave no gap and values set by hand there do not last.
 */
#include "platform/ui/UiRowStack.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace ds {

DS_DEFINE_COMPONENT(UiRowStack, Component)

void UiRowStack::describe(TypeBuilder<UiRowStack>& t) {
    t.field("spacing", &UiRowStack::spacing).field("paddingTop", &UiRowStack::paddingTop).operation("arrange", &UiRowStack::arrange);
}

void UiRowStack::arrange() {
    const SceneObject& holder = object();
    float top = paddingTop;
    for (std::size_t i = 0; i < holder.childCount(); ++i) {
        SceneObject& row = holder.child(i);
        if (!row.activeSelf() || row.isDestroying()) continue;
        auto* rect = row.getComponent<RectTransform>();
        if (rect == nullptr) continue;
        rect->anchorMin = rect->anchorMax = Vec2(0.5f, 1.0f);
        rect->pivot = Vec2(0.5f, 1.0f);
        // Y points up from the top anchor, hence the minus: 40-unit rows 8 apart sit at 0, -48,
        // -96.
        rect->anchoredPosition = Vec2(0.0f, -top);
        top += rect->sizeDelta.y + spacing;
    }
}

}  // namespace ds
