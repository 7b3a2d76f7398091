#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/Result.h"
#include "platform/render/gl/RenderQuality.h"
#include "platform/render/gl/ShadowMap.h"

namespace ds {

class Camera;

/// Draws the 3D scene: the sky, meshes with their materials (lit by the sun with its shadow map,
/// the scene's ambient light, sky reflections and fog), transparent meshes back to front, trails
/// and particles. Objects without a mesh renderer on themselves or a parent can be drawn as their
/// solid colliders instead, so a scene with no art still shows. Needs a current GL context;
/// move-only, dies before the context.
class ScenePainter {
public:
    static Result<ScenePainter> create();
    ScenePainter();
    ~ScenePainter();
    ScenePainter(ScenePainter&&) noexcept;
    ScenePainter& operator=(ScenePainter&&) noexcept;

    /// Once per frame, before any camera draws: gathers what the scene shows and renders the sun's
    /// shadow map. Leaves the framebuffer binding and viewport as it found them.
    void beginFrame(const Engine& engine);
    /// Draws what `camera`'s culling mask sees into the bound framebuffer of that size (depth test
    /// on; the caller has cleared colour and depth).
    void draw(const Engine& engine, const Camera& camera, int targetWidth, int targetHeight);
    /// The same at the current viewport's size, beginning the frame first when nobody has.
    void draw(const Engine& engine, const Camera& camera);

    /// Whether objects without a mesh renderer show as their debug shapes, the engine's installed
    /// DebugShapeSource (colliders, in the game), on by default.
    void setDrawColliders(bool draw);
    bool drawColliders() const;
    /// Default Low: what software rendering affords at 60 frames a second (the map at the
    /// kind's default size, defaultShadowMapTexels).
    void setShadowQuality(ShadowQuality quality);
    ShadowQuality shadowQuality() const;
    /// The shadow map, its filter and the shading of a quality level (the shadow map's size
    /// included, so a later setShadowQuality overrides only that).
    void setQuality(const RenderQualitySettings& settings);
    /// Drops the uploads of meshes nobody holds any more, the shader variants built so far and
    /// the last shadow map (after a scene change).
    void forgetMeshes();
    /// Shader variants held now (tests).
    int programVariants() const;

    /// What the last camera drew: draw calls and triangles (benchmarks).
    struct Stats {
        int drawCalls = 0;
        std::int64_t triangles = 0;
    };
    Stats lastStats() const;
    /// What this frame's shadow pass drew (zeros without one) and the map's side in texels (0).
    Stats shadowStats() const;
    int shadowMapSize() const;
    /// Whether this frame's beginFrame drew the shadow map afresh (not the last one kept).
    bool shadowMapRedrawn() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace ds
