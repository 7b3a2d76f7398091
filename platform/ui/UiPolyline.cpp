#include "platform/ui/UiPolyline.h"

#include <algorithm>

namespace ds {

DS_DEFINE_COMPONENT(UiPolyline, Graphic)

void UiPolyline::describe(TypeBuilder<UiPolyline>& t) {
    t.field("width", &UiPolyline::width).field("closed", &UiPolyline::closed);
}

void UiPolyline::fit(const std::vector<Vec2>& shape, float margin) {
    points.clear();
    if (shape.empty()) return;
    Vec2 low = shape.front(), high = shape.front();
    for (const Vec2& p : shape) {
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    // One scale for both axes keeps the course's shape; the fractions of a square box are used,
    // and the painter maps them onto the element's rectangle.
    const Vec2 span = high - low;
    const float side = std::max({span.x, span.y, 1e-6f});
    const float usable = std::max(0.0f, 1.0f - 2.0f * margin);
    const Vec2 offset = (Vec2(side) - span) * 0.5f;
    points.reserve(shape.size());
    for (const Vec2& p : shape) points.push_back(Vec2(margin) + (p - low + offset) / side * usable);
}

}  // namespace ds
