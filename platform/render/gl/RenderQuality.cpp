#include "platform/render/gl/RenderQuality.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace ds {

namespace {
// The scene's share of each side of the screen. Filtered up, the softer picture suits a game
// whose art is flat colours and gradients; at Low a quarter of the pixels is what two software
// cores afford at 60 frames a second with both blurs on.
constexpr float kLowSceneScale = 0.5f;
constexpr float kMediumSceneScale = 0.75f;
// The same share of a 1280×720 screen: at 1920×1080 the scene costs what it does at 720p, and
// the filtering up to the screen softens it a little more.
constexpr int kLowSceneLines = 360;
constexpr int kMediumSceneLines = 540;
// Below this share the picture is too coarse to read the road by.
constexpr float kSmallestSceneScale = 0.125f;
}  // namespace

float sceneDrawScale(const RenderQualitySettings& settings, int screenWidth, int screenHeight) {
    float scale = std::clamp(settings.sceneScale, kSmallestSceneScale, 1.0f);
    const int shortSide = std::min(screenWidth, screenHeight);
    if (settings.sceneLines > 0 && shortSide > 0) {
        scale = std::min(scale, static_cast<float>(settings.sceneLines) / static_cast<float>(shortSide));
    }
    return std::max(scale, kSmallestSceneScale);
}

RenderQualitySettings renderQualitySettings(RenderQuality quality) {
    RenderQualitySettings s;
    switch (quality) {
        case RenderQuality::Low:
            // Software rendering is bound by shading: one shadow comparison, no highlights, a
            // box that ends the shadows where the fog starts to hide them, the minimap and the
            // shadow map at 30 Hz (a box 50 m across moves a fraction of a texel between frames).
            // The map is 512² (half a megabyte, a quarter of the memory): over the smaller box
            // a texel is 10 cm, and one bilinear comparison softens its steps.
            s.shadows = ShadowQuality::Low;
            s.shadowBoxMetres = 50.0f;
            s.shadowMapTexels = 512;
            s.shadowTaps = 1;
            s.specular = false;
            s.trilinear = false;
            s.targetCameraInterval = 2;
            s.shadowInterval = 2;
            s.sceneScale = kLowSceneScale;
            s.sceneLines = kLowSceneLines;
            break;
        case RenderQuality::Medium:
            s.shadows = ShadowQuality::Low;
            s.shadowBoxMetres = kDefaultShadowBoxMetres;
            s.shadowMapTexels = defaultShadowMapTexels(ShadowQuality::Low);
            s.shadowTaps = 4;
            s.specular = true;
            s.targetCameraInterval = 1;
            s.sceneScale = kMediumSceneScale;
            s.sceneLines = kMediumSceneLines;
            break;
        case RenderQuality::High:
            s.shadows = ShadowQuality::High;
            s.shadowBoxMetres = kDefaultShadowBoxMetres;
            s.shadowMapTexels = defaultShadowMapTexels(ShadowQuality::High);
            s.shadowTaps = 4;
            s.specular = true;
            s.targetCameraInterval = 1;
            break;
    }
    return s;
}

const char* renderQualityName(RenderQuality quality) {
    switch (quality) {
        case RenderQuality::Low: return "low";
        case RenderQuality::Medium: return "medium";
        case RenderQuality::High: return "high";
    }
    return "low";
}

std::optional<RenderQuality> parseRenderQuality(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (RenderQuality q : {RenderQuality::Low, RenderQuality::Medium, RenderQuality::High}) {
        if (lower == renderQualityName(q)) return q;
    }
    return std::nullopt;
}

}  // namespace ds
