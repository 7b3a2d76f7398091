#pragma once

#include <span>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

namespace ds {

/// The root of a UI tree. Its elements are laid out in canvas units on a reference canvas
/// (1280×720 by default) that scales with the window: the scale is a blend, in log space, of
/// width ratio and height ratio (`matchWidthOrHeight` 0 = width only, 1 = height only).
///
/// Only the outermost Canvas of a tree counts: a Canvas inside another is laid out and drawn as
/// part of its parent's tree. Canvases with a higher sortingOrder are drawn over (and hit before)
/// lower ones; equal orders stack in creation order.
/// How a canvas scales to a window of another shape than its reference.
enum class ScreenMatch {
    MatchWidthOrHeight,  ///< blend of width and height ratios (`matchWidthOrHeight`)
    Expand,              ///< the smaller ratio: the whole reference canvas stays in view
    /// The screen's short side over the reference's short side: elements keep their size on
    /// every shape (a phone turned either way, a wide monitor) and anchor to the screen's edges.
    ShortSide,
};
std::span<const std::string_view> enumNames(ScreenMatch);

class Canvas : public Component {
    DS_COMPONENT(Canvas)
public:
    int sortingOrder = 0;
    Vec2 referenceResolution{1280.0f, 720.0f};  ///< canvas units
    float matchWidthOrHeight = 0.5f;            ///< 0..1
    ScreenMatch screenMatchMode = ScreenMatch::MatchWidthOrHeight;

    /// Screen pixels per canvas unit in a window of `screenPixels`.
    float scaleFactor(Vec2 screenPixels) const;
    /// The whole canvas in canvas units: the window size divided by the scale factor.
    Vec2 canvasSize(Vec2 screenPixels) const;

    /// The outermost Canvas on `object` or above it (enabled or not), or nullptr.
    static Canvas* rootCanvasOf(const SceneObject& object);

    static void describe(TypeBuilder<Canvas>& t);
};

}  // namespace ds
