#pragma once

#include <optional>
#include <string_view>

namespace ds {

/// How the sun's shadows are drawn: not at all, or into a map of 1024² or 2048² texels unless
/// the quality level gives the map another size.
enum class ShadowQuality { Off, Low, High };

/// The side of the shadow map in texels a ShadowQuality draws into by default (0 for Off).
constexpr int defaultShadowMapTexels(ShadowQuality quality) {
    return quality == ShadowQuality::High ? 2048 : quality == ShadowQuality::Low ? 1024 : 0;
}

/// Metres across the sun's shadow box unless a quality level says otherwise.
inline constexpr float kDefaultShadowBoxMetres = 70.0f;

/// How much the window's renderer draws per frame (no GL here: the settings file names it). Low is what software rendering (Mesa's
/// llvmpipe at 1280×720 on two cores) affords at 60 frames a second and is the default: the scene at half the size on each
/// side and never more than 360 pixels on its short side; Medium draws it at three quarters and at most 540, High at full
/// size and is for GPUs.
enum class RenderQuality { Low, Medium, High };

/// What a quality level selects.
struct RenderQualitySettings {
    ShadowQuality shadows = ShadowQuality::Low;
    float shadowBoxMetres = kDefaultShadowBoxMetres;  ///< across the sun's box (ShadowMap::setBoxSize)
    int shadowMapTexels = defaultShadowMapTexels(ShadowQuality::Low);  ///< the map's side, when it is drawn
    int shadowTaps = 1;               ///< 1: one bilinear comparison (2×2 texels); 4: a 3×3-texel edge
    bool specular = false;            ///< per-pixel highlight and sky reflection on "Standard"
    bool trilinear = true;            ///< mipmapped textures blend two levels (else the nearest level)
    int targetCameraInterval = 1;     ///< cameras that draw into an image (the minimap) draw every Nth frame
    /// The sun's shadow map is drawn every Nth frame; the frames between read the last one, with
    /// the placement it was drawn for.
    int shadowInterval = 1;
    /// The 3D scene's internal resolution on each side as a share of the screen's: cameras that
    /// draw to the screen draw smaller and are filtered up; the interface is always drawn at
    /// full size. 1 draws at full size.
    float sceneScale = 1.0f;
    /// The most pixels the scene is drawn at across the screen's short side (0: no limit): the
    /// pixel work a level affords does not grow with the screen, so a bigger screen gets a
    /// smaller share.
    int sceneLines = 0;
};

/// The share of each side of a `screenWidth` × `screenHeight` screen the scene is drawn at:
/// `sceneScale`, lowered where `sceneLines` would be exceeded.
float sceneDrawScale(const RenderQualitySettings& settings, int screenWidth, int screenHeight);

RenderQualitySettings renderQualitySettings(RenderQuality quality);

/// "low", "medium", "high".
const char* renderQualityName(RenderQuality quality);
/// The level a name gives (as renderQualityName writes it, any case); nullopt for anything else.
std::optional<RenderQuality> parseRenderQuality(std::string_view name);

}  // namespace ds
