#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/RectTransform.h"

namespace ds {

class Canvas;
class Engine;
class SceneObject;
class Selectable;

/// A 2D affine map, `linear * p + offset`: from an element's layout frame to window pixels.
struct UiAffine {
    glm::mat2 linear{1.0f};
    Vec2 offset{0.0f};

    Vec2 apply(Vec2 p) const { return linear * p + offset; }
    /// `this` after `inner`: applies `inner` first.
    UiAffine operator*(const UiAffine& inner) const { return {linear * inner.linear, linear * inner.offset + offset}; }
    /// The point that maps to `p`; empty when the map squashes the plane (scale 0, edge-on turn).
    std::optional<Vec2> inverseApply(Vec2 p) const;
};

/// Where an element is: its rectangle in its own layout frame (canvas units, y up) and the map
/// from that frame to window pixels. The painter draws through it and UiSystem hit-tests through
/// it, so what is drawn is what a pointer hits, turned and scaled elements included.
struct UiPlacement {
    UiRect rect;
    UiAffine toScreen;
    /// The window it is laid out for, in pixels: which layout (landscape or portrait) applies
    /// and where the safe area lies.
    Vec2 screen{0.0f};

    bool portrait() const { return screen.y > screen.x; }

    /// A point of the rectangle's frame in window pixels.
    Vec2 screenPoint(Vec2 local) const { return toScreen.apply(local); }
    /// The window-pixel box around the (possibly turned) rectangle.
    UiRect screenBounds() const;
    /// Whether a window-pixel point lies on the rectangle (edges included).
    bool containsScreenPoint(Vec2 pixels) const;
    /// A window-pixel point as fractions of the rectangle (0,0 bottom-left, 1,1 top-right).
    std::optional<Vec2> fractionAt(Vec2 pixels) const;
};

/// The placement of a whole canvas for a window of `screenPixels`.
UiPlacement canvasPlacement(const Canvas& canvas, Vec2 screenPixels);

/// The screen's safe area (Screen's insets) in window pixels, y up.
UiRect safeAreaPixels(Vec2 screenPixels);

/// `rect` shrunk to `aspect` (width / height), centred: how a picture keeps its shape.
UiRect fitAspect(const UiRect& rect, float aspect);

/// The placement of `child` inside its parent's placement: its RectTransform's rectangle (its
/// PortraitRect's on a portrait screen; inside the safe area when it asks; the parent's
/// rectangle without one), turned and scaled about its pivot by its Transform's
/// local rotation (as seen on the screen plane: a turn about z spins it) and local x/y scale.
/// Positive z angles turn counter-clockwise, as on the screen.
UiPlacement placeChild(const SceneObject& child, const UiPlacement& parent);

/// The placement of any object for a window of `screenPixels`, walking up to its outermost
/// canvas; an object under no canvas covers the window.
UiPlacement placementOf(const SceneObject& object, Vec2 screenPixels);

/// The objects holding an enabled outermost Canvas, active, in drawing order: by sortingOrder,
/// equal orders in creation order. Replaces `out` (kept for its capacity).
void collectRootCanvases(const Engine& engine, std::vector<const SceneObject*>& out);

/// A control the player can press right now, where it is drawn.
struct UiButtonRect {
    const Selectable* control = nullptr;
    std::string path;    ///< object names from the canvas down, '/'-separated
    UiRect pixels;       ///< framebuffer pixels, y up from the bottom-left
    UiRect windowPoints; ///< window coordinates as desktop tools use them: points, y down from the top-left
};

/// Every interactable control (button, field, toggle, slider) on an active object under an active
/// canvas, in drawing order, with
/// its drawn box. `pointsPerPixel` converts framebuffer pixels to window points (1 without
/// HiDPI, 0.5 on a framebuffer twice the window's size). For driving the game from outside.
std::vector<UiButtonRect> listShownButtons(const Engine& engine, Vec2 screenPixels, float pointsPerPixel = 1.0f);

}  // namespace ds
