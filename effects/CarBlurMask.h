#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Texture2D.h"

namespace ds {
class Camera;
class FollowCamera;
}  // namespace ds

namespace game {

/// The mask a race camera's motion blur composes under: black (no blur) over the part of the
/// screen where the player's car sits, seen from the follow camera's resting place behind it,
/// with a soft rim, white elsewhere. The car moves with the camera, so the region is fixed on
/// the screen: the blur smears the world rushing past and leaves the car sharp, rather than
/// smearing it with the blocky steps of the small blur image. The texture is made once and is
/// what the blur's `mask` names; its pixels are painted again only when the screen changes shape.
class CarBlurMask : public ds::Component {
    DS_COMPONENT(CarBlurMask)
public:
    /// The mask's pixels on each side; the blur reads it filtered, so a small one is smooth.
    static constexpr int kSide = 64;

    ds::Ref<ds::Camera> cam;             ///< the race camera
    ds::Ref<ds::FollowCamera> follow;    ///< where that camera rests behind the car

    /// The engine's mask texture (made on first use, kept as long as the engine).
    static ds::Texture2D& texture(ds::Engine& engine);

    /// The car's box on the screen in 0..1 (x right, y up: min x, min y, max x, max y), as the
    /// camera at `distance` behind and `height` above the car, aimed `lookAtHeight` above it with
    /// a vertical field of view of `fieldOfView` degrees, sees it on a screen of `aspect`.
    static ds::Vec4 carRegion(float distance, float height, float lookAtHeight, float fieldOfView, float aspect);
    /// The mask's RGBA pixels (row 0 at the bottom) for a region: 0 inside, rising to 255 over a
    /// soft rim outside it.
    static std::vector<std::uint8_t> paint(const ds::Vec4& region);

    static void describe(ds::TypeBuilder<CarBlurMask>& t);

protected:
    void onStart() override;
    void onLateFrame() override;
    void onDestroy() override;

private:
    void repaint();
    float m_paintedAspect = 0.0f;
};

}  // namespace game
