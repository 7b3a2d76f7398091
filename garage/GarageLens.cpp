#include "garage/GarageLens.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Math.h"
#include "platform/render/Camera.h"

namespace game {

DS_DEFINE_COMPONENT(GarageLens, ds::Component)

void GarageLens::describe(ds::TypeBuilder<GarageLens>& t) {
    t.field("verticalFov", &GarageLens::verticalFov).field("minHorizontalFov", &GarageLens::minHorizontalFov);
}

float GarageLens::verticalFovFor(float aspect, float verticalFov, float minHorizontalFov) {
    if (aspect <= 0.0f) return verticalFov;
    const float halfWidest = std::tan(glm::radians(minHorizontalFov) * 0.5f) / aspect;
    const float needed = glm::degrees(2.0f * std::atan(halfWidest));
    return std::clamp(std::max(verticalFov, needed), 1.0f, 170.0f);
}

void GarageLens::onLateFrame() {
    // Every frame: the window can be turned or resized at any time.
    if (ds::Camera* camera = getComponent<ds::Camera>()) {
        camera->fieldOfView = verticalFovFor(camera->aspect(), verticalFov, minHorizontalFov);
    }
}

}  // namespace game
