#include "effects/CarBlurMask.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/Screen.h"
#include "platform/render/Shader.h"
#include "platform/vehicle/FollowCamera.h"

namespace game {

DS_DEFINE_COMPONENT(CarBlurMask, ds::Component)

namespace {

// A box round any of the game's cars about its origin (on the ground, facing +z), with room
// for the car's roll and the camera's lag in a turn.
constexpr ds::Vec3 kCarMin{-1.25f, 0.0f, -2.6f};
constexpr ds::Vec3 kCarMax{1.25f, 1.8f, 2.6f};
// Of the screen's height: how far past the box the blur fades back in.
constexpr float kRim = 0.08f;
constexpr std::string_view kTextureName = "CarBlurMask";

}  // namespace

void CarBlurMask::describe(ds::TypeBuilder<CarBlurMask>& t) {
    t.field("cam", &CarBlurMask::cam).field("follow", &CarBlurMask::follow);
}

ds::Texture2D& CarBlurMask::texture(ds::Engine& engine) {
    ds::RenderAssets& assets = ds::renderAssets(engine);
    if (ds::Texture2D* found = assets.findTextureToChange(kTextureName)) return *found;
    ds::Texture2D made(std::string(kTextureName), kSide, kSide, paint(carRegion(6.0f, 2.2f, 1.0f, 60.0f, 16.0f / 9.0f)));
    made.wrap = ds::TextureWrap::Clamp;
    made.mipmaps = false;
    return assets.addTexture(std::move(made));
}

ds::Vec4 CarBlurMask::carRegion(float distance, float height, float lookAtHeight, float fieldOfView, float aspect) {
    const ds::Vec3 eye(0.0f, height, -distance);
    const ds::Vec3 forward = glm::normalize(ds::Vec3(0.0f, lookAtHeight, 0.0f) - eye);
    const ds::Vec3 right = glm::normalize(glm::cross(ds::kUp, forward));
    const ds::Vec3 up = glm::cross(forward, right);
    const float tanHalf = std::tan(glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)) * 0.5f);
    ds::Vec2 lo(1e9f), hi(-1e9f);
    for (int corner = 0; corner < 8; ++corner) {
        const ds::Vec3 p((corner & 1) ? kCarMax.x : kCarMin.x, (corner & 2) ? kCarMax.y : kCarMin.y,
                         (corner & 4) ? kCarMax.z : kCarMin.z);
        const ds::Vec3 d = p - eye;
        const float depth = std::max(glm::dot(d, forward), 0.1f);
        const ds::Vec2 ndc(glm::dot(d, right) / (depth * tanHalf * aspect), glm::dot(d, up) / (depth * tanHalf));
        lo = glm::min(lo, ndc);
        hi = glm::max(hi, ndc);
    }
    return {lo.x * 0.5f + 0.5f, lo.y * 0.5f + 0.5f, hi.x * 0.5f + 0.5f, hi.y * 0.5f + 0.5f};
}

std::vector<std::uint8_t> CarBlurMask::paint(const ds::Vec4& region) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kSide * kSide * 4));
    // Rounded: the distance past the box's edge, across as much of the screen as up.
    const ds::Vec2 centre((region.x + region.z) * 0.5f, (region.y + region.w) * 0.5f);
    const ds::Vec2 half((region.z - region.x) * 0.5f, (region.w - region.y) * 0.5f);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const ds::Vec2 uv((static_cast<float>(x) + 0.5f) / kSide, (static_cast<float>(y) + 0.5f) / kSide);
            const ds::Vec2 outside = glm::max(glm::abs(uv - centre) - half, ds::Vec2(0.0f));
            const float blur = glm::smoothstep(0.0f, kRim, glm::length(outside));
            const auto value = static_cast<std::uint8_t>(std::lround(blur * 255.0f));
            const auto i = static_cast<std::size_t>((y * kSide + x) * 4);
            rgba[i] = rgba[i + 1] = rgba[i + 2] = value;
            rgba[i + 3] = 255;
        }
    }
    return rgba;
}

void CarBlurMask::onStart() {
    if (!cam) cam = getComponent<ds::Camera>();
    if (!follow) follow = getComponent<ds::FollowCamera>();
    // The boost's blur names the same texture and sets it again when it first starts; the
    // setting's blur composes under it from the race's first frame.
    ds::Shader::setGlobalTexture(engine(), "_MaskTex", &texture(engine()));
    repaint();
}

void CarBlurMask::onDestroy() {
    // No one paints the mask any more: the shaders of a later scene must not sample it.
    const ds::Texture2D* mask = ds::renderAssets(engine()).findTexture(kTextureName);
    if (mask != nullptr && ds::Shader::globalTexture(engine(), ds::Shader::propertyToID("_MaskTex")) == mask) {
        ds::Shader::setGlobalTexture(engine(), "_MaskTex", nullptr);
    }
}

void CarBlurMask::onLateFrame() {
    // A window turned or resized to another shape moves the car's region across the screen.
    const float aspect = static_cast<float>(ds::Screen::width()) / static_cast<float>(std::max(1, ds::Screen::height()));
    if (std::abs(aspect - m_paintedAspect) > 1e-3f) repaint();
}

void CarBlurMask::repaint() {
    const ds::Camera* camera = cam.get();
    const ds::FollowCamera* rest = follow.get();
    m_paintedAspect = static_cast<float>(ds::Screen::width()) / static_cast<float>(std::max(1, ds::Screen::height()));
    if (camera == nullptr || rest == nullptr) return;
    // The follow camera sets the lens for the screen's shape in its own late frame, which may run
    // after this one: take the lens it will set, not the one the camera holds now.
    const float fieldOfView = camera->orthographic ? camera->fieldOfView
                                                   : ds::FollowCamera::verticalFieldOfView(
                                                         rest->landscapeFieldOfView, m_paintedAspect, rest->maxFieldOfView);
    texture(engine()).setPixels(paint(carRegion(rest->distance, rest->height, rest->lookAtHeight, fieldOfView, m_paintedAspect)));
}

}  // namespace game
