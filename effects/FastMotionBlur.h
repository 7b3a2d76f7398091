#pragma once

#include <cstdint>

#include "platform/render/Camera.h"
#include "platform/render/ImageEffect.h"
#include "platform/render/Material.h"
#include "platform/render/Matrix.h"
#include "platform/render/Texture2D.h"

namespace ds {
class RenderImage;
}

namespace game {

/// Camera motion blur: blurs each rendered frame along the motion the camera's own movement
/// caused since the previous frame. The blur pass runs on a temporary image of 1/`FastFilter`
/// of the camera's image on each side (smaller than the screen where the scene is drawn
/// smaller); the composing pass draws it over the full image under the mask. When the camera's
/// volume blurs too, this pass takes that blur in, so the frame is smeared once.
/// The race switches it on while a boost burns; while it is off no frame passes through it.
class FastMotionBlur : public ds::ImageEffect {
    DS_COMPONENT(FastMotionBlur)
public:
    float Distance = 0.0f;     ///< blur strength control; the shader gets 1 - Distance
    std::int32_t FastFilter = 4;  ///< resolution divisor of the blur pass; below 1 counts as 1
    ds::Ref<ds::Camera> cam;   ///< the camera on this object, taken at start
    ds::MaterialRef motionBlurMaterial;  ///< two passes: 0 blur, 1 compose
    ds::Texture2DRef mask;     ///< where blur applies; unset: everywhere (plain white)

    // Kept from frame to frame (not authored).
    ds::Mat4 previousViewProjection{0.0f};  ///< all zero until the first processed frame
    ds::Mat4 viewProj{0.0f};
    ds::Mat4 currentToPreviousViewProjectionMatrix{0.0f};

    /// The blur image's size for a screen and divisor: whole-number division, a divisor below 1
    /// taken as 1, and each side at least 1 pixel.
    static int blurSide(int screenPixels, std::int32_t fastFilter);

    /// Two blurs along the same motion smear as one whose spread is the two spreads' root sum
    /// of squares: the share this blur passes to its shader for its own share and a taken one.
    static float combinedShare(float own, float taken);

    static void describe(ds::TypeBuilder<FastMotionBlur>& t);

    /// Takes the camera volume's blur into this frame's pass (when it can blur at all).
    bool takeCameraMotionBlur(float shutterShare) override;

protected:
    void onStart() override;
    void onRenderImage(ds::RenderImage& source, ds::RenderImage& destination) override;

private:
    float m_takenShare = 0.0f;  ///< the volume's share taken for the next frame, 0 when none
};

}  // namespace game
