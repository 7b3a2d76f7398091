/*
 * Fits the garage view to the screen by setting the camera's field of view and lens shift late in
 * each frame. Two static functions do the geometry from plain numbers: one derives the vertical
 * angle from the aspect, the other finds where the picture's centre should go beside a panel. The
 * frame step feeds them the current screen and panel box, applies the angle at once and eases the
 * shift through m_shift, which carries over between frames.
 */
#include "garage/GarageLens.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Math.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/UiGeometry.h"

namespace game {

DS_DEFINE_COMPONENT(GarageLens, ds::Component)

void GarageLens::describe(ds::TypeBuilder<GarageLens>& t) {
    t.field("verticalFov", &GarageLens::verticalFov).field("minHorizontalFov", &GarageLens::minHorizontalFov);
}

// Works on the half angle: the tangent of half the horizontal angle divided by the aspect gives
// the tangent of half the vertical one. With 60 and 75 degrees, an aspect of 0.5 needs about 114
// degrees and gets it, while 16:9 needs only about 47 and so keeps 60.
float GarageLens::verticalFovFor(float aspect, float verticalFov, float minHorizontalFov) {
    // An aspect of zero or less would break the division, so the plain setting is returned.
    if (aspect <= 0.0f) return verticalFov;
    const float halfWidest = std::tan(glm::radians(minHorizontalFov) * 0.5f) / aspect;
    const float needed = glm::degrees(2.0f * std::atan(halfWidest));
    return std::clamp(std::max(verticalFov, needed), 1.0f, 170.0f);
}

// For a 1000 by 500 screen with a panel over x 0 to 400 at full height, the right strip (600 by
// 500) wins; its centre is (700, 250), 200 pixels right of the middle, which gives (0.2, 0).
ds::Vec2 GarageLens::shiftBeside(ds::Vec2 screen, ds::Vec2 panelMin, ds::Vec2 panelMax) {
    // Cutting the box to the screen keeps strip sizes from going negative when the panel reaches
    // past an edge.
    const ds::Vec2 lo = glm::clamp(panelMin, ds::Vec2(0.0f), screen);
    const ds::Vec2 hi = glm::clamp(panelMax, ds::Vec2(0.0f), screen);
    struct Strip {
        ds::Vec2 min, max;
        float area() const { return (max.x - min.x) * (max.y - min.y); }
    };
    const Strip strips[] = {
        {{0.0f, 0.0f}, {lo.x, screen.y}},       // left of the panel
        {{hi.x, 0.0f}, {screen.x, screen.y}},   // right of it
        {{0.0f, 0.0f}, {screen.x, lo.y}},       // below it
        {{0.0f, hi.y}, {screen.x, screen.y}},   // above it
    };
    const Strip* best = nullptr;
    for (const Strip& strip : strips) {
        // Strictly larger, so on a tie the strip listed first wins.
        if (best == nullptr || strip.area() > best->area()) best = &strip;
    }
    const float covered = (hi.x - lo.x) * (hi.y - lo.y);
    if (best == nullptr || best->area() <= 0.0f || covered <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f) {
        return ds::Vec2(0.0f);
    }
    const ds::Vec2 centre = (best->min + best->max) * 0.5f;
    return (centre - screen * 0.5f) / screen;
}

void GarageLens::onLateFrame() {
    ds::Camera* camera = getComponent<ds::Camera>();
    if (camera == nullptr) return;
    // Every frame: the window can be turned or resized at any time.
    camera->fieldOfView = verticalFovFor(camera->aspect(), verticalFov, minHorizontalFov);
    // Stays zero while the panel is hidden or not set, so the picture eases back to the middle.
    ds::Vec2 wanted{0.0f};
    if (const ds::SceneObject* covering = panel.get(); covering != nullptr && covering->activeInHierarchy()) {
        const ds::Vec2 screen{static_cast<float>(ds::Screen::width()), static_cast<float>(ds::Screen::height())};
        const ds::UiRect box = ds::placementOf(*covering, screen).screenBounds();
        wanted = shiftBeside(screen, box.min, box.max());
    }
    // The limit of 1 makes a long frame land on the goal instead of overshooting it. At rate 6 and
    // 1/60 second the step is 0.1, a tenth of the remaining way.
    const float step = std::clamp(shiftRate * engine().time().unscaledDeltaTime(), 0.0f, 1.0f);
    m_shift += (wanted - m_shift) * step;
    // Easing by a fraction only approaches the goal, so the last bit is closed in one go.
    if (glm::distance(m_shift, wanted) < 1e-4f) m_shift = wanted;
    camera->lensShift = m_shift;
}

}  // namespace game
