#include "platform/ui/RenderImageFit.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/RenderImage.h"
#include "platform/render/Screen.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/UiGeometry.h"

namespace ds {

namespace {
constexpr int kSmallestSide = 16;
}  // namespace

DS_DEFINE_COMPONENT(RenderImageFit, Component)

void RenderImageFit::describe(TypeBuilder<RenderImageFit>& t) { t.field("largestSide", &RenderImageFit::largestSide); }

glm::ivec2 RenderImageFit::sizeFor(Vec2 shownPixels, int largest) {
    const int most = std::max(kSmallestSide, largest);
    const auto side = [most](float pixels) {
        // NaN and infinities (a squashed element) end at the limits too.
        const float rounded = std::isfinite(pixels) ? std::ceil(pixels) : static_cast<float>(most);
        return static_cast<int>(std::clamp(rounded, static_cast<float>(kSmallestSide), static_cast<float>(most)));
    };
    return {side(shownPixels.x), side(shownPixels.y)};
}

void RenderImageFit::onLateFrame() {
    const RawImage* shown = getComponent<RawImage>();
    if (shown == nullptr || !shown->texture) return;
    // Only the engine's own named images: a picture keeps its pixels, a temporary its size.
    RenderImage* image = RenderImage::find(engine(), shown->texture.target->name());
    if (image == nullptr || image != shown->texture.target) return;
    const Vec2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    // The element shows uvRect's share of the image on each side.
    Vec2 shownPixels = placementOf(object(), screen).screenBounds().size;
    for (int axis = 0; axis < 2; ++axis) {
        const float share = std::abs(shown->uvRect[axis + 2]);
        if (share > 1e-3f) shownPixels[axis] /= share;
    }
    const glm::ivec2 size = sizeFor(shownPixels, largestSide);
    if (size.x != image->width() || size.y != image->height()) image->setSize(size.x, size.y);
}

}  // namespace ds
