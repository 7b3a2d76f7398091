#pragma once

#include <cstdint>
#include <span>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Matrix.h"
#include "platform/render/RenderImage.h"

namespace ds {

/// A camera on its object: what it sees and the matrices the renderer and image effects use.
///
/// Conventions. The game's frame is left-handed (+x right, +y up, +z forward); the camera looks
/// along its object's +z. `worldToCameraMatrix` converts to OpenGL's right-handed eye space, where
/// the camera looks along -z: it is the inverse of the object's world placement (position and
/// rotation, scale ignored) followed by a flip of z. `projectionMatrix` is the OpenGL perspective
/// matrix (clip z from -1 at the near plane to 1 at the far plane), so `projectionMatrix() *
/// worldToCameraMatrix()` takes a game-frame point to clip space: a point on the camera's forward
/// axis lands at the centre, one to its right at positive x, one above it at positive y.
///
/// A camera with a `targetTexture` renders into that image (the minimap) and takes its aspect
/// from it; the others render to the screen, into `rect` (a part of it, in 0..1 of each side).
class Camera : public Component {
    DS_COMPONENT(Camera)
public:
    float fieldOfView = 60.0f;      ///< vertical, degrees
    float nearClipPlane = 0.3f;     ///< metres
    float farClipPlane = 1000.0f;   ///< metres
    float depth = 0.0f;             ///< cameras render in increasing depth
    std::int32_t cullingMask = -1;  ///< layers drawn, one bit per layer
    bool orthographic = false;
    float orthographicSize = 5.0f;  ///< half the view's height when orthographic, metres
    RenderImageRef targetTexture;   ///< empty: the screen
    Vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};  ///< x, y, width, height of the viewport in 0..1 of the target
    /// An off-centre lens: the picture moves by these fractions of the view's width and height (x
    /// right, y up), so what the camera looks at can sit beside a panel rather than under it.
    Vec2 lensShift{0.0f, 0.0f};

    /// The size of the camera's viewport in pixels: `rect` of the target image or of the screen,
    /// each side at least 1.
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;
    /// Whether the camera draws over the whole screen (no target, `rect` covering it), hiding
    /// every screen camera drawn before it.
    bool coversScreen() const;

    Mat4 worldToCameraMatrix() const;
    Mat4 projectionMatrix() const;
    /// `projection` with the picture moved by `shift` (see lensShift).
    static Mat4 withLensShift(Mat4 projection, Vec2 shift);

    /// `engine`'s camera tagged "MainCamera", else its first active and enabled camera; nullptr
    /// if none.
    static Camera* main(const Engine& engine);
    /// Every enabled camera on an active object of `engine`, in creation order; valid until one
    /// changes.
    static std::span<Camera* const> enabledCameras(const Engine& engine);

    static void describe(TypeBuilder<Camera>& t);

protected:
    void onEnable() override;
    void onDisable() override;
};

}  // namespace ds
