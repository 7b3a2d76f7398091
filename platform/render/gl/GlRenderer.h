#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Result.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/gl/FontAtlas.h"
#include "platform/render/gl/GlName.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/ScenePainter.h"
#include "platform/render/gl/UiPainter.h"

namespace ds {

class Camera;

/// Draws every frame at frameEnd into the current context's default framebuffer: the sky colour,
/// the scene through each active camera in increasing depth, then every canvas on top. Made and
/// destroyed while its context is current (GameWindow owns both, in that order). Add it to the
/// engine after the systems whose frameEnd changes what is drawn (UI, image effects).
class GlRenderer final : public EngineSystem {
public:
    /// Compiles the shaders and uploads the font; the error names the shader that failed.
    static Result<std::unique_ptr<GlRenderer>> create(FontAtlas font);
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    void frameEnd(Engine& engine) override;
    void sceneLoaded(Engine& engine, Scene& scene) override;

    /// The framebuffer size in pixels; sides below 1 count as 1.
    void setViewportSize(int widthPixels, int heightPixels);
    int viewportWidth() const { return m_width; }
    int viewportHeight() const { return m_height; }
    /// Off: frames are not drawn (minimised or paused window; simulated frames before a screenshot).
    void setDrawing(bool drawing) { m_drawing = drawing; }
    bool drawing() const { return m_drawing; }
    void setSkyColor(const Color& color) { m_sky = color; }
    /// Frames drawn so far.
    std::uint64_t framesDrawn() const { return m_framesDrawn; }
    const FontAtlas& font() const { return m_font; }
    const SpriteAtlas& sprites() const { return m_sprites; }

    /// The framebuffer as RGBA bytes, top row first (call before the buffers are swapped).
    std::vector<std::uint8_t> readPixels() const;

private:
    explicit GlRenderer(FontAtlas font);
    void drawUi(const Engine& engine);

    FontAtlas m_font;
    SpriteAtlas m_sprites;
    UiPainter m_uiPainter{m_font, m_sprites};
    ScenePainter m_scene;
    GlProgram m_uiProgram;
    GLint m_screenSizeLocation = -1;
    GLint m_fontLocation = -1;
    GLint m_spritesLocation = -1;
    GlVertexArray m_uiVertexArray;
    GlBuffer m_uiVertices;
    GlTexture m_atlas;
    GlTexture m_spriteTexture;
    std::vector<UiVertex> m_uiTriangles;  // reused every frame
    std::vector<Camera*> m_cameras;       // reused every frame
    int m_width = 1280;
    int m_height = 720;
    bool m_drawing = true;
    Color m_sky{0.52f, 0.71f, 0.90f, 1.0f};
    std::uint64_t m_framesDrawn = 0;
};

}  // namespace ds
