/*
 * Turns a window size in pixels into a UI scale, and that scale into the canvas's size in canvas
 * units. canvasSize() divides by scaleFactor(), so the two agree in each match mode. The root
 * lookup is separate and depends on the object's parent chain alone.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"

namespace ds {

namespace {
// Kept in the order of ScreenMatch's enumerators.
constexpr std::string_view kScreenMatchNames[] = {"MatchWidthOrHeight", "Expand", "ShortSide"};
}  // namespace

std::span<const std::string_view> enumNames(ScreenMatch) { return kScreenMatchNames; }

DS_DEFINE_COMPONENT(Canvas, Component)

void Canvas::describe(TypeBuilder<Canvas>& t) {
    t.field("sortingOrder", &Canvas::sortingOrder)
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("screenMatchMode", &Canvas::screenMatchMode);
}

float Canvas::scaleFactor(Vec2 screenPixels) const {
    // A zero or negative size gives 1, which keeps the divisions and logarithms below defined.
    if (screenPixels.x <= 0.0f || screenPixels.y <= 0.0f || referenceResolution.x <= 0.0f ||
        referenceResolution.y <= 0.0f) {
        return 1.0f;
    }
    if (screenMatchMode == ScreenMatch::ShortSide) {
        // A 720x1280 window on the 1280x720 reference gives 720 / 720 = 1, the same as when turned
        // sideways.
        return std::min(screenPixels.x, screenPixels.y) / std::min(referenceResolution.x, referenceResolution.y);
    }
    if (screenMatchMode == ScreenMatch::Expand) {
        return std::min(screenPixels.x / referenceResolution.x, screenPixels.y / referenceResolution.y);
    }
    // Blending in log space keeps the scale symmetric: twice as wide and half as tall is 1, not 1.25.
    const float logWidth = std::log2(screenPixels.x / referenceResolution.x);
    const float logHeight = std::log2(screenPixels.y / referenceResolution.y);
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // At match 0.5 a 2560x720 window has logs 1 and 0, so the scale is 2^0.5, about 1.41.
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

Vec2 Canvas::canvasSize(Vec2 screenPixels) const { return screenPixels / scaleFactor(screenPixels); }

Canvas* Canvas::rootCanvasOf(const SceneObject& object) {
    Canvas* outermost = nullptr;
    // The walk goes on past a match up to the root, so the last Canvas found is the outermost.
    for (const SceneObject* o = &object; o != nullptr; o = o->parent()) {
        if (Canvas* canvas = o->getComponent<Canvas>()) outermost = canvas;
    }
    return outermost;
}

}  // namespace ds
