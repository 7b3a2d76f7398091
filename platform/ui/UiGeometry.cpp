/*
 * Turns the object tree into placements, each a rectangle in layout units with an affine map to
 * window pixels, y up. canvasPlacement starts the chain at a root canvas and placeChild extends it
 * by one object, so a parent's placement has to exist before its child's. placementOf gets there
 * by recursion up the tree, listInTree by carrying placements down it. Hit tests run the same map
 * backwards. No placement is kept between calls, so a layout change shows at the next query.
 */
#include "platform/ui/UiGeometry.h"

#include <algorithm>
#include <cmath>


#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Screen.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Canvas.h"

namespace ds {

namespace {

/// Below this a map counts as squashed flat: nothing can be drawn on it or hit through it.
constexpr float kDegenerateDeterminant = 1e-12f;

/// The turn and scale an element's Transform adds about `pivotPoint`, in its parent's frame.
UiAffine twistOf(const Transform& transform, Vec2 pivotPoint) {
    const Quat& rotation = transform.localRotation();
    const Vec3& scale = transform.localScale();
    if (rotation == kQuatIdentity && scale.x == 1.0f && scale.y == 1.0f) return UiAffine{};
    // The frame's x and y axes turned in 3D and seen flat on the screen: a turn about z spins
    // the element, a turn about x or y foreshortens it like a card being flipped.
    const Vec3 xAxis = rotation * Vec3(scale.x, 0.0f, 0.0f);
    const Vec3 yAxis = rotation * Vec3(0.0f, scale.y, 0.0f);
    UiAffine twist;
    // Dropping z is what foreshortens: turned 60 degrees about y, an x axis of length 1 becomes
    // 0.5 long.
    twist.linear = glm::mat2(Vec2(xAxis), Vec2(yAxis));
    // Solves linear * pivot + offset = pivot, so the pivot stays put: scale 2 about (10, 0) needs
    // offset (-10, 0).
    twist.offset = pivotPoint - twist.linear * pivotPoint;
    return twist;
}

void appendPath(const SceneObject& object, const SceneObject* stopAt, std::string& out) {
    if (object.parent() != nullptr && &object != stopAt) {
        appendPath(*object.parent(), stopAt, out);
        out += '/';
    }
    out += object.name();
}

// Only children are checked for being active, so the caller must pass a root that is. A control
// that is not interactable is left out, but its children are still visited.
void listInTree(const SceneObject& object, const UiPlacement& placement, const SceneObject& root, Vec2 screenPixels,
                float pointsPerPixel, std::vector<UiButtonRect>& out) {
    const Selectable* control = object.getComponent<Selectable>();
    if (control != nullptr && control->isInteractable()) {
        UiButtonRect entry;
        entry.control = control;
        appendPath(object, &root, entry.path);
        entry.pixels = placement.screenBounds();
        // With a window 800 pixels high, a box whose top is at y 700 starts 100 pixels down, or 50
        // points at 0.5 points per pixel.
        const Vec2 topLeft(entry.pixels.min.x, screenPixels.y - entry.pixels.max().y);
        entry.windowPoints = UiRect{topLeft * pointsPerPixel, entry.pixels.size * pointsPerPixel};
        out.push_back(std::move(entry));
    }
    for (std::size_t i = 0; i < object.childCount(); ++i) {
        const SceneObject& child = object.child(i);
        if (!child.activeInHierarchy() || child.isDestroying()) continue;
        listInTree(child, placeChild(child, placement), root, screenPixels, pointsPerPixel, out);
    }
}

}  // namespace

std::optional<Vec2> UiAffine::inverseApply(Vec2 p) const {
    const float determinant = glm::determinant(linear);
    // The determinant is the map's area scale, so an even scale below about 1e-6 is refused before
    // the inverse divides by it.
    if (std::abs(determinant) < kDegenerateDeterminant) return std::nullopt;
    return glm::inverse(linear) * (p - offset);
}

UiRect UiPlacement::screenBounds() const {
    const Vec2 low = rect.min, high = rect.max();
    // A turned rectangle can have its extremes at any corner, so all four are mapped: a unit
    // square at 45 degrees gets a box about 1.41 wide.
    const Vec2 corners[4] = {screenPoint(low), screenPoint(Vec2(high.x, low.y)), screenPoint(high),
                             screenPoint(Vec2(low.x, high.y))};
    Vec2 boxLow = corners[0], boxHigh = corners[0];
    for (const Vec2& c : corners) {
        boxLow = glm::min(boxLow, c);
        boxHigh = glm::max(boxHigh, c);
    }
    return UiRect{boxLow, boxHigh - boxLow};
}

bool UiPlacement::containsScreenPoint(Vec2 pixels) const {
    const std::optional<Vec2> local = toScreen.inverseApply(pixels);
    return local.has_value() && rect.contains(*local);
}

std::optional<Vec2> UiPlacement::fractionAt(Vec2 pixels) const {
    // Rules out a division by zero below. Fractions are not clamped: a point right of an unturned
    // element gives x above 1.
    if (rect.size.x <= 0.0f || rect.size.y <= 0.0f) return std::nullopt;
    const std::optional<Vec2> local = toScreen.inverseApply(pixels);
    if (!local.has_value()) return std::nullopt;
    return (*local - rect.min) / rect.size;
}

UiPlacement canvasPlacement(const Canvas& canvas, Vec2 screenPixels) {
    UiPlacement placement;
    placement.rect = UiRect{Vec2(0.0f), canvas.canvasSize(screenPixels)};
    placement.toScreen.linear = glm::mat2(canvas.scaleFactor(screenPixels));
    placement.screen = screenPixels;
    return placement;
}

UiRect safeAreaPixels(Vec2 screenPixels) {
    const SafeInsets insets = Screen::safeInsets();
    const Vec2 low(insets.left, insets.bottom);
    // Keeps the size from going negative: insets of 60 on both sides of a 100 pixel window give
    // width 0 at x 60.
    const Vec2 high = glm::max(low, screenPixels - Vec2(insets.right, insets.top));
    return UiRect{low, high - low};
}

namespace {

/// The part of `parent` inside the screen's safe area, in the parent's frame. Taken as an
/// intersection, so nested elements that each ask for it are inset once.
UiRect safePartOf(const UiPlacement& parent) {
    const UiRect safe = safeAreaPixels(parent.screen);
    const std::optional<Vec2> low = parent.toScreen.inverseApply(safe.min);
    const std::optional<Vec2> high = parent.toScreen.inverseApply(safe.max());
    if (!low || !high) return parent.rect;
    // A turned or mirrored parent can swap the mapped corners, so min and max sort them again. The
    // outer max on boxHigh yields an empty rectangle when the parent lies wholly outside the safe
    // area.
    const Vec2 boxLow = glm::max(parent.rect.min, glm::min(*low, *high));
    const Vec2 boxHigh = glm::max(boxLow, glm::min(parent.rect.max(), glm::max(*low, *high)));
    return UiRect{boxLow, boxHigh - boxLow};
}

}  // namespace

UiPlacement placeChild(const SceneObject& child, const UiPlacement& parent) {
    UiPlacement placement;
    placement.screen = parent.screen;
    Vec2 pivotPoint;
    float scale = 1.0f;
    if (const RectTransform* layout = child.getComponent<RectTransform>()) {
        const UiRect within = layout->insideSafeArea ? safePartOf(parent) : parent.rect;
        const PortraitRect* upright = parent.portrait() ? child.getComponent<PortraitRect>() : nullptr;
        placement.rect = upright != nullptr ? upright->rectIn(within) : layout->rectIn(within);
        pivotPoint = placement.rect.min + placement.rect.size * (upright != nullptr ? upright->pivot : layout->pivot);
        if (upright != nullptr && upright->scale > 0.0f) scale = upright->scale;
        if (layout->minimumMillimetres > 0.0f) {
            // Canvas units to window pixels along each side, with every scale above applied.
            const glm::mat2& linear = parent.toScreen.linear;
            const Vec2 pixelsPerUnit = Vec2(glm::length(linear[0]), glm::length(linear[1])) * scale;
            const float wanted = Screen::pixelsForMillimetres(layout->minimumMillimetres);
            const Vec2 pivot = upright != nullptr ? upright->pivot : layout->pivot;
            for (int axis = 0; axis < 2; ++axis) {
                if (pixelsPerUnit[axis] <= 0.0f) continue;
                const float least = wanted / pixelsPerUnit[axis];
                if (placement.rect.size[axis] >= least) continue;
                // Grows about the pivot, which keeps pivotPoint valid: width 40 raised to 60 with
                // pivot 0.5 at x 100 moves the left edge from 80 to 70.
                placement.rect.min[axis] = pivotPoint[axis] - least * pivot[axis];
                placement.rect.size[axis] = least;
            }
        }
    } else {
        placement.rect = parent.rect;
        pivotPoint = placement.rect.center();
    }
    // The right-hand map applies first: a point is shrunk by the portrait scale, then twisted,
    // then sent through the parent. Both inner steps leave pivotPoint fixed, so neither shifts the
    // element off its pivot.
    placement.toScreen = parent.toScreen * twistOf(child.transform(), pivotPoint);
    if (scale != 1.0f) {
        UiAffine shrink;
        shrink.linear = glm::mat2(scale);
        shrink.offset = pivotPoint - pivotPoint * scale;
        placement.toScreen = placement.toScreen * shrink;
    }
    return placement;
}

UiPlacement placementOf(const SceneObject& object, Vec2 screenPixels) {
    const Canvas* root = Canvas::rootCanvasOf(object);
    if (root == nullptr) return UiPlacement{UiRect{Vec2(0.0f), screenPixels}, UiAffine{}, screenPixels};
    // The recursion ends here, at the canvas, whose own Transform plays no part.
    if (&root->object() == &object) return canvasPlacement(*root, screenPixels);
    return placeChild(object, placementOf(*object.parent(), screenPixels));
}

void collectRootCanvases(const Engine& engine, std::vector<const SceneObject*>& out) {
    out.clear();
    for (const SceneObject* object : engine.allObjects()) {
        if (object->isDestroying() || !object->activeInHierarchy()) continue;
        const Canvas* canvas = object->getComponent<Canvas>();
        // A nested canvas is reached by the walk from its root, so listing it here would visit it
        // twice.
        if (canvas == nullptr || !canvas->isActiveAndEnabled() || Canvas::rootCanvasOf(*object) != canvas) continue;
        out.push_back(object);
    }
    std::stable_sort(out.begin(), out.end(), [](const SceneObject* a, const SceneObject* b) {
        return a->getComponent<Canvas>()->sortingOrder < b->getComponent<Canvas>()->sortingOrder;
    });
}

std::vector<UiButtonRect> listShownButtons(const Engine& engine, Vec2 screenPixels, float pointsPerPixel) {
    std::vector<const SceneObject*> roots;
    collectRootCanvases(engine, roots);
    std::vector<UiButtonRect> out;
    for (const SceneObject* root : roots) {
        listInTree(*root, canvasPlacement(*root->getComponent<Canvas>(), screenPixels), *root, screenPixels,
                   pointsPerPixel, out);
    }
    return out;
}


UiRect fitAspect(const UiRect& rect, float aspect) {
    if (aspect <= 0.0f || rect.size.x <= 0.0f || rect.size.y <= 0.0f) return rect;
    Vec2 size = rect.size;
    // Only the side that is too long is cut: at aspect 1.5, 200 x 100 becomes 150 x 100, and 150 x
    // 150 also becomes 150 x 100.
    if (size.x / size.y > aspect) size.x = size.y * aspect;
    else size.y = size.x / aspect;
    return UiRect{rect.center() - size * 0.5f, size};
}

}  // namespace ds
