#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/render/Matrix.h"
#include "platform/render/PostProcessProfile.h"

namespace ds {

class Camera;
class Material;
class RenderImage;
class Texture;

/// Applies a post-processing profile to the image of the camera on the same object. The profile
/// can be switched at any time; the renderer reads it every frame. An empty profile applies
/// nothing, and a profile without motion blur adds no pass at all.
class PostProcessVolume : public Component {
    DS_COMPONENT(PostProcessVolume)
public:
    PostProcessProfileRef profile;
    float weight = 1.0f;  ///< how much of the profile applies, 0..1

    /// Whether the volume's profile asks for motion blur now (enabled, weighted and set).
    bool motionBlurActive() const;

    /// The profile's camera-motion blur: copies `source` (the camera's frame) into `destination`,
    /// each pixel smeared along the screen motion that the camera's own movement gave it since the
    /// previous frame, over the shutter's share of that motion, with the profile's sample count.
    /// The renderer calls it once per frame after the camera's image effects. A frame that does
    /// not follow the previous blurred one (first frame, blur just switched on) has no motion.
    void renderMotionBlur(const Camera& camera, const Texture& source, RenderImage& destination);
    /// The share of the frame's camera motion the blur smears over: the shutter angle / 360
    /// times the weight.
    float shutterShare() const;
    /// For a frame whose blur an image effect took over: keeps the camera's motion history, so
    /// the volume's own pass blurs again from the next frame it runs in.
    void skipMotionBlur(const Camera& camera);

    /// The material of that blur: shader "Hidden/PostProcessMotionBlur" with two passes. Pass 0
    /// smears "_MainTex" into a quarter-size image, reading "_CurrentToPreviousViewProjectionMatrix"
    /// (matrix), "_ShutterFraction" (shutter angle / 360 times the weight), "_SampleCount" (float,
    /// whole number 1..32) and the camera's depth; pass 1 composes "_MainTex" with that image
    /// ("_BlurTex") where the picture moved and the global "_MaskTex" allows (as the boost's blur).
    static Material& motionBlurMaterial();

    static void describe(TypeBuilder<PostProcessVolume>& t);

private:
    /// Moves the history on to this frame; the current-to-previous clip matrix, or all zero
    /// when this frame does not follow the last blurred one.
    Mat4 stepCameraMotion(const Camera& camera);

    Mat4 m_previousViewProjection{0.0f};
    std::uint64_t m_lastBlurredFrame = 0;
    bool m_blurredBefore = false;
};

}  // namespace ds
