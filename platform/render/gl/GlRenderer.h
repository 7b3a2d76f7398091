#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Result.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/GraphicsBackend.h"
#include "platform/render/RenderImage.h"
#include "platform/render/gl/FontAtlas.h"
#include "platform/render/gl/GlBlitter.h"
#include "platform/render/gl/GlImageCache.h"
#include "platform/render/gl/GlName.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/RenderQuality.h"
#include "platform/render/gl/ScenePainter.h"
#include "platform/render/gl/UiPainter.h"

namespace ds {

class Camera;
class ImageEffect;

/// Draws every frame at frameEnd into the current context's default framebuffer: each camera of
/// the frame (`RenderSystem::frameCameras`: by depth, a full-screen camera hiding the screen
/// cameras before it) with its culling mask into its viewport or its target image, then every
/// canvas on top (RawImages among them). A camera with image effects or a volume pass renders
/// into an image with depth, and its passes run as in the headless `RenderSystem`, the last one
/// into the screen or the target; as the installed graphics backend it runs their blits on the
/// GPU. Made and destroyed while its context is current (GameWindow owns both, in that order).
/// Attach it to the engine after the systems whose frameEnd changes what is drawn (UI).
class GlRenderer final : public EngineSystem, public GraphicsBackend {
public:
    /// Compiles the shaders and uploads the font; the error names the shader that failed.
    static Result<std::unique_ptr<GlRenderer>> create(FontAtlas font);
    ~GlRenderer() override;
    /// Draws `engine`'s frames from now on: added as its system and installed as its graphics
    /// backend. `detach` before the renderer goes.
    void attach(Engine& engine);
    void detach(Engine& engine);
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    void frameEnd(Engine& engine) override;
    void sceneLoaded(Engine& engine, Scene& scene) override;

    bool drawsFrames() const override { return m_drawing && m_width >= 1 && m_height >= 1; }
    void blit(const Texture& source, RenderImage& destination, const Material* material, int pass) override;
    void forget(const RenderImage& image) override { m_images.forget(image); }

    /// The framebuffer size in pixels. A side below 1 (a minimised window) draws nothing; the
    /// getters still report at least 1.
    void setViewportSize(int widthPixels, int heightPixels);
    int viewportWidth() const { return std::max(1, m_width); }
    int viewportHeight() const { return std::max(1, m_height); }
    /// Off: frames are not drawn (minimised or paused window; simulated frames before a screenshot).
    void setDrawing(bool drawing) { m_drawing = drawing; }
    bool drawing() const { return m_drawing; }
    void setSkyColor(const Color& color) { m_sky = color; }
    /// Frames drawn so far.
    std::uint64_t framesDrawn() const { return m_framesDrawn; }

    /// Shadow map size and filter, shading and how often image cameras draw (default Low).
    void setQuality(RenderQuality quality);
    RenderQuality quality() const { return m_quality; }

    /// What the last drawn frame cost (benchmarks).
    struct FrameStats {
        int drawCalls = 0;           ///< scene meshes and effects, shadow pass, blits and interface
        std::int64_t triangles = 0;  ///< scene meshes and effects, shadow pass included
        int passes = 0;              ///< framebuffer passes: shadow map, each camera drawn, each blit, interface
        int shadowMapSize = 0;       ///< texels on a side; 0 when no shadows were drawn
        bool shadowMapRedrawn = false;  ///< this frame drew the shadow map (else it used the last one)
        int targetCamerasDrawn = 0;     ///< cameras that drew into an image (the minimap) this frame
        int sceneWidth = 0;          ///< the screen camera's internal resolution (0: none drawn)
        int sceneHeight = 0;
        // Milliseconds by pass, with pass timing on (else 0): the sun's shadow map, the cameras'
        // scenes, their image passes (effects and the filtering up to the screen), the interface.
        double shadowMs = 0.0;
        double sceneMs = 0.0;
        double effectsMs = 0.0;
        double interfaceMs = 0.0;
    };
    const FrameStats& lastFrameStats() const { return m_stats; }
    /// Benchmarks: waits for the GPU at each pass's end to time it (FrameStats). It stalls the
    /// pipeline, so a frame takes a little longer than without.
    void setPassTiming(bool on) { m_passTiming = on; }
    const FontAtlas& font() const { return m_font; }
    const SpriteAtlas& sprites() const { return m_sprites; }
    /// The GPU images of render images and pictures (tests count their allocations).
    const GlImageCache& images() const { return m_images; }

    /// The framebuffer as RGBA bytes, top row first (call before the buffers are swapped).
    std::vector<std::uint8_t> readPixels() const;

private:
    explicit GlRenderer(FontAtlas font);
    bool keepsLastPicture(const Camera& camera) const;
    /// Whether the cameras drawing into images draw this frame (their quality's interval).
    bool targetCamerasDue() const;
    /// The sprite atlas's minifying filter for the quality's trilinear setting.
    void applyInterfaceFilter();
    void drawCamera(const Engine& engine, const Camera& camera);
    void drawUi(const Engine& engine);
    /// Sets m_uiRunKeys for this frame's triangles: the page, plus kUiPages for sprites that
    /// read only the atlas's full-size level.
    void markFullSizeSprites();
    /// With pass timing on: waits for the GPU and adds the milliseconds since the last mark to
    /// `into` (nullptr: only sets the mark).
    void markPass(double* into);

    FontAtlas m_font;
    SpriteAtlas m_sprites;
    UiPainter m_uiPainter{m_font, m_sprites};
    ScenePainter m_scene;
    struct UiProgram {
        GlProgram program;
        GLint screenSize = -1;
    };
    static constexpr int kUiPages = 3;  // UiPage: text, sprites, text outlines
    UiProgram m_uiPrograms[kUiPages];
    GlVertexArray m_uiVertexArray;
    GlBuffer m_uiVertices;
    GlTexture m_atlas;
    GlTexture m_spriteTexture;
    GlSampler m_fullSizeSprites;          // the sprite atlas's full-size level alone
    std::vector<std::uint8_t> m_uiRunKeys;  // per triangle, reused every frame
    std::vector<UiVertex> m_uiTriangles;  // reused every frame
    std::vector<Camera*> m_cameras;       // reused every frame
    std::vector<ImageEffect*> m_effects;  // reused every frame
    GlImageCache m_images;
    GlBlitter m_blitter;
    std::unique_ptr<RenderImage> m_screen;  // stands for the default framebuffer
    int m_width = 1280;
    int m_height = 720;
    int m_framedWidth = 0;  // the size the images were made for
    int m_framedHeight = 0;
    bool m_drawing = true;
    bool m_inFrame = false;
    bool m_passTiming = false;
    std::chrono::steady_clock::time_point m_passMark{};
    Color m_sky{0.52f, 0.71f, 0.90f, 1.0f};
    std::uint64_t m_framesDrawn = 0;
    std::uint64_t m_buildsTrimmed = 0;  // GlProgram::buildCount() at the last trim
    std::uint64_t m_targetCamerasFrame = 0;  // the frame the image cameras last drew in
    bool m_targetCamerasDue = true;
    RenderQuality m_quality = RenderQuality::Low;
    RenderQualitySettings m_settings = renderQualitySettings(RenderQuality::Low);
    FrameStats m_stats;
};

}  // namespace ds
