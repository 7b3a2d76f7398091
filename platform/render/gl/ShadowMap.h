#pragma once

#include "platform/core/Math.h"
#include "platform/render/Matrix.h"
#include "platform/render/gl/GlName.h"
#include "platform/render/gl/RenderQuality.h"

namespace ds {

/// The sun's shadow map: one square depth texture seen from the sun, an orthographic box of
/// `boxSize` metres around the spot the main camera looks at. The box moves in whole texels
/// of the map so that shadow edges do not crawl as the camera moves. Needs a current GL context.
class ShadowMap {
public:
    static constexpr float kDefaultBoxSize = kDefaultShadowBoxMetres;  ///< m across
    static constexpr float kDepthRange = 200.0f;     ///< m along the sun's rays

    /// Makes or resizes the map for `quality` (nothing for Off), `texels` on each side.
    void setQuality(ShadowQuality quality, int texels);
    void setQuality(ShadowQuality quality) { setQuality(quality, defaultShadowMapTexels(quality)); }
    ShadowQuality quality() const { return m_quality; }
    int size() const { return m_size; }
    bool ready() const { return m_quality != ShadowQuality::Off && m_texture; }
    /// Metres across the box (at least 1): a smaller box has fewer casters and finer texels but
    /// ends its shadows nearer the camera.
    void setBoxSize(float metres) { m_boxSize = metres >= 1.0f ? metres : 1.0f; }
    float boxSize() const { return m_boxSize; }

    /// Fits the box: `focus` is the camera's position, `forward` its view direction, `toSun`
    /// the direction toward the sun (all in the game's frame).
    void fit(const Vec3& focus, const Vec3& forward, const Vec3& toSun);
    /// World to clip space of the sun's view.
    const Mat4& lightViewProjection() const { return m_lightViewProjection; }
    /// World to map coordinates (0..1 in x, y and depth), for the meshes' lookups.
    Mat4 worldToMap() const;

    /// Binds the map's framebuffer and viewport and clears its depth; the caller restores them.
    void beginPass() const;
    GLuint texture() const { return m_texture.get(); }

private:
    static void deleteFramebuffer(GLuint name) { glDeleteFramebuffers(1, &name); }
    using Framebuffer = GlName<&ShadowMap::deleteFramebuffer>;

    ShadowQuality m_quality = ShadowQuality::Off;
    int m_size = 0;
    float m_boxSize = kDefaultBoxSize;
    GlTexture m_texture;
    Framebuffer m_framebuffer;
    Mat4 m_lightViewProjection{1.0f};
};

}  // namespace ds
