#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/Graphic.h"

namespace ds {

/// A line drawn through points, such as the outline of a course: the points are fractions of
/// the element's rectangle (0,0 bottom-left, 1,1 top-right), the line `width` canvas units wide in
/// the graphic's colour, closed back to its first point when `closed`. Pointers pass through it.
class UiPolyline : public Graphic {
    DS_COMPONENT(UiPolyline)
public:
    UiPolyline() { raycastTarget = false; }

    std::vector<Vec2> points;
    float width = 4.0f;
    bool closed = true;

    /// `shape` (any units, y up) scaled to fit the rectangle with a margin of `margin` (a fraction
    /// of its side) all round, keeping its proportions and centring it.
    void fit(const std::vector<Vec2>& shape, float margin = 0.08f);

    static void describe(TypeBuilder<UiPolyline>& t);
};

}  // namespace ds
