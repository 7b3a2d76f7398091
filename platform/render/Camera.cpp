/*
 * Turns a camera's fields and its object's placement into viewport sizes and matrices, and keeps a
 * list of enabled cameras for each engine. Pixel size comes from rect and the target, aspect from
 * pixel size, and the projection from aspect; nothing is cached, so a resized target shows in the
 * next call. onEnable and onDisable maintain the list that enabledCameras and main read.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Screen.h"

namespace ds {

DS_DEFINE_COMPONENT(Camera, Component)

void Camera::describe(TypeBuilder<Camera>& t) {
    t.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("depth", &Camera::depth)
        .field("cullingMask", &Camera::cullingMask)
        .field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize)
        .field("targetTexture", &Camera::targetTexture)
        .field("rect", &Camera::rect)
        .field("lensShift", &Camera::lensShift);
}

namespace {
// Rounds to the nearest pixel and returns at least 1, so aspect can divide by the height: 0.5 of
// 1081 pixels gives 541, and a fraction of 0 gives 1.
int sideOf(float fraction, int pixels) {
    const float clamped = std::clamp(fraction, 0.0f, 1.0f);
    return std::max(1, static_cast<int>(std::lround(clamped * static_cast<float>(pixels))));
}
}  // namespace

int Camera::pixelWidth() const {
    return sideOf(rect.z, targetTexture ? targetTexture->width() : Screen::width());
}
int Camera::pixelHeight() const {
    return sideOf(rect.w, targetTexture ? targetTexture->height() : Screen::height());
}
float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

bool Camera::coversScreen() const {
    return !targetTexture && rect.x <= 0.0f && rect.y <= 0.0f && rect.x + rect.z >= 1.0f && rect.y + rect.w >= 1.0f;
}

Mat4 Camera::worldToCameraMatrix() const {
    const Transform& placement = object().transform();
    const Mat4 world = glm::translate(Mat4(1.0f), placement.position()) * glm::mat4_cast(placement.rotation());
    // The one place the game's left-handed frame becomes OpenGL's right-handed eye space.
    const Mat4 flipZ = glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f));
    // The flip is applied last, in the camera's own frame: for an unrotated camera at z 10, a
    // point at z 15 is 5 ahead and lands at eye z -5.
    return flipZ * glm::inverse(world);
}

Mat4 Camera::projectionMatrix() const {
    Mat4 projection;
    if (orthographic) {
        const float halfHeight = orthographicSize;
        const float halfWidth = halfHeight * aspect();
        projection = glm::orthoRH_NO(-halfWidth, halfWidth, -halfHeight, halfHeight, nearClipPlane, farClipPlane);
    } else {
        projection = glm::perspectiveRH_NO(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
    }
    return withLensShift(projection, lensShift);
}

Mat4 Camera::withLensShift(Mat4 projection, Vec2 shift) {
    if (shift == Vec2(0.0f)) return projection;
    // Normalised x and y move by twice the fraction (they span -1..1): add that much of w.
    for (int column = 0; column < 4; ++column) {
        // Adding a multiple of w survives the perspective divide as a constant: (x + 2 * shift *
        // w) / w is x / w + 2 * shift. A shift of 0.25 moves the picture by 0.5 of the -1..1 span,
        // a quarter of the width, at every depth.
        projection[column][0] += 2.0f * shift.x * projection[column][3];
        projection[column][1] += 2.0f * shift.y * projection[column][3];
    }
    return projection;
}

namespace {
// Kept by the cameras themselves, per engine, so the renderer's per-frame walk neither searches
// the scene nor allocates, and one engine never draws through another's cameras.
struct EnabledCameras {
    std::vector<Camera*> cameras;  // creation order
};

std::vector<Camera*>& enabledList(Engine& engine) {
    // The list is created on first use here; enabledCameras takes a const engine and only looks it
    // up, giving an empty span until then.
    if (auto* list = engine.services().find<EnabledCameras>()) return list->cameras;
    return engine.services().own<EnabledCameras>(std::make_unique<EnabledCameras>()).cameras;
}
}  // namespace

void Camera::onEnable() {
    auto& cameras = enabledList(engine());
    // Inserting by creation order puts a re-enabled camera back in its old place, not at the end:
    // with orders 1 and 3 listed, 2 goes between them.
    const auto at = std::upper_bound(cameras.begin(), cameras.end(), this, [](const Camera* a, const Camera* b) {
        return a->creationOrder() < b->creationOrder();
    });
    cameras.insert(at, this);
}

void Camera::onDisable() { std::erase(enabledList(engine()), this); }

std::span<Camera* const> Camera::enabledCameras(const Engine& engine) {
    const auto* list = engine.services().find<EnabledCameras>();
    return list != nullptr ? std::span<Camera* const>(list->cameras) : std::span<Camera* const>();
}

Camera* Camera::main(const Engine& engine) {
    Camera* first = nullptr;
    for (Camera* camera : enabledCameras(engine)) {
        // A camera being destroyed is neither the tagged match nor the fallback, even while still
        // listed.
        if (camera->isDestroying()) continue;
        if (camera->object().compareTag("MainCamera")) return camera;
        if (first == nullptr) first = camera;
    }
    return first;
}

}  // namespace ds
