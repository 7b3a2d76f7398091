#include "platform/vehicle/FollowCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"

namespace ds {

DS_DEFINE_COMPONENT(FollowCamera, Component)

void FollowCamera::describe(TypeBuilder<FollowCamera>& t) {
    t.field("target", &FollowCamera::target)
        .field("distance", &FollowCamera::distance)
        .field("height", &FollowCamera::height)
        .field("lookAtHeight", &FollowCamera::lookAtHeight)
        .field("positionSmoothing", &FollowCamera::positionSmoothing)
        .field("lookBehind", &FollowCamera::lookBehind)
        .field("landscapeFieldOfView", &FollowCamera::landscapeFieldOfView)
        .field("maxFieldOfView", &FollowCamera::maxFieldOfView)
        .operation("setLookBehind", &FollowCamera::setLookBehind)
        .operation("snap", &FollowCamera::snap);
}

Vec3 FollowCamera::desiredPosition(const Vec3& position, const Vec3& forward, float distance, float height,
                                   bool lookBehind) {
    Vec3 heading(forward.x, 0.0f, forward.z);
    const float length = glm::length(heading);
    // A car on its nose or tail has no level heading: keep behind along world forward.
    heading = length > 1e-4f ? heading / length : kForward;
    const float side = lookBehind ? 1.0f : -1.0f;
    return position + heading * (side * distance) + kUp * height;
}

namespace {
constexpr float kLandscapeAspect = 16.0f / 9.0f;
}  // namespace

float FollowCamera::horizontalFieldOfView(float vertical, float aspect) {
    return glm::degrees(2.0f * std::atan(std::tan(glm::radians(vertical) * 0.5f) * aspect));
}

float FollowCamera::verticalFieldOfView(float landscapeVertical, float aspect, float maxVertical) {
    if (!(aspect > 0.0f) || aspect >= kLandscapeAspect) return landscapeVertical;
    const float halfWidth = std::tan(glm::radians(landscapeVertical) * 0.5f) * kLandscapeAspect;
    const float wanted = glm::degrees(2.0f * std::atan(halfWidth / aspect));
    // A tall phone cannot see as wide as a landscape one without a fish-eye: the cap keeps the
    // picture plain, still far wider than the landscape value would show.
    return std::clamp(wanted, landscapeVertical, std::max(landscapeVertical, maxVertical));
}

void FollowCamera::setTarget(SceneObject* newTarget) {
    target = newTarget;
    snap();
}

void FollowCamera::snap() { place(1.0f); }

void FollowCamera::onLateFrame() {
    // A switch of view jumps: sweeping round the car would show nothing useful.
    if (lookBehind != m_placedLookBehind) {
        snap();
        return;
    }
    const float dt = engine().time().deltaTime();
    place(1.0f - std::exp(-positionSmoothing * dt));
}

void FollowCamera::place(float blend) {
    if (Camera* camera = object().getComponent<Camera>(); camera != nullptr && !camera->orthographic) {
        camera->fieldOfView = verticalFieldOfView(landscapeFieldOfView, camera->aspect(), maxFieldOfView);
    }
    SceneObject* followed = target.get();
    if (followed == nullptr) return;
    const Transform& t = followed->transform();
    const Vec3 wanted = desiredPosition(t.position(), t.forward(), distance, height, lookBehind);
    m_placedLookBehind = lookBehind;
    Transform& own = transform();
    own.setPosition(glm::mix(own.position(), wanted, blend));
    own.lookAt(t.position() + kUp * lookAtHeight);
}

}  // namespace ds
