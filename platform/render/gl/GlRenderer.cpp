#include "platform/render/gl/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "platform/core/FreedMemory.h"
#include "platform/render/Camera.h"
#include "platform/render/InterfaceSprites.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/Shader.h"
#include "platform/ui/RawImage.h"

namespace ds {

namespace {

constexpr const char* kUiVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 4) in vec2 aRimReach;
layout(location = 5) in vec4 aGlyphArea;
uniform vec2 uScreenSize;
out vec2 vUv;
out vec4 vColor;
flat out vec2 vRimReach;
flat out vec4 vGlyphArea;
void main() {
    vUv = aUv;
    vColor = aColor;
    vRimReach = aRimReach;
    vGlyphArea = aGlyphArea;
    gl_Position = vec4(aPosition / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kUiFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
flat in vec2 vRimReach;
flat in vec4 vGlyphArea;
uniform sampler2D uFont;
uniform sampler2D uSprites;
out vec4 fragColor;

// The glyph's coverage at p; none outside its own area of the atlas (its neighbours').
float glyphCoverage(vec2 p) {
    vec2 inside = step(vGlyphArea.xy, p) * step(p, vGlyphArea.zw);
    return inside.x * inside.y * texture(uFont, p).r;
}

void main() {
    // The font atlas holds coverage only; sprites carry their own colour, which the tint multiplies.
    // Built once per page and drawn in runs of one page: the software renderer would pay for
    // every read of a branch on every pixel.
#if defined(FONT_PAGE)
    fragColor = vec4(vColor.rgb, vColor.a * texture(uFont, vUv).r);
#elif defined(RIM_PAGE)
    // As eight copies of the glyph shifted out by the outline's width, blended one over another:
    // what shows through all of them is the product of what each leaves.
    const float d = 0.70710678;
    vec2 directions[8] = vec2[8](vec2(1.0, 0.0), vec2(-1.0, 0.0), vec2(0.0, 1.0), vec2(0.0, -1.0),
                                 vec2(d, d), vec2(-d, d), vec2(d, -d), vec2(-d, -d));
    float through = 1.0;
    for (int i = 0; i < 8; ++i) through *= 1.0 - vColor.a * glyphCoverage(vUv - directions[i] * vRimReach);
    fragColor = vec4(vColor.rgb, 1.0 - through);
#else
    fragColor = vColor * texture(uSprites, vUv);
#endif
}
)";

}  // namespace

GlRenderer::GlRenderer(FontAtlas font)
    : m_font(std::move(font)),
      m_sprites(InterfaceSprites::build()),
      m_screen(std::make_unique<RenderImage>("Screen", 1280, 720, 24, RenderFormat::Rgba8)) {
    m_images.setScreen(m_screen.get());
    m_images.setOwner(this);
}

GlRenderer::~GlRenderer() {
    // First, so that none of the images this renderer's members own tells it of going.
    m_images.clear();
}

void GlRenderer::attach(Engine& engine) {
    engine.addSystem(*this);
    GraphicsBackend::install(engine, this);
}

void GlRenderer::detach(Engine& engine) {
    if (GraphicsBackend::installed(engine) == this) GraphicsBackend::install(engine, nullptr);
    engine.removeSystem(*this);
}

Result<std::unique_ptr<GlRenderer>> GlRenderer::create(FontAtlas font) {
    std::unique_ptr<GlRenderer> renderer(new GlRenderer(std::move(font)));
    auto scene = ScenePainter::create();
    if (!scene.ok()) return scene.error();
    renderer->m_scene = std::move(scene.value());
    renderer->m_scene.setQuality(renderer->m_settings);
    // By UiPage: text, sprites, the rims of outlined text.
    constexpr const char* kPageDefines[kUiPages] = {"#define FONT_PAGE\n", "", "#define RIM_PAGE\n"};
    constexpr const char* kPageLabels[kUiPages] = {"interface shader (text)", "interface shader (sprites)",
                                                   "interface shader (text outline)"};
    for (int page = 0; page < kUiPages; ++page) {
        std::string fragment(kUiFragmentShader);
        fragment.insert(fragment.find('\n') + 1, kPageDefines[page]);
        auto ui = GlProgram::build(kPageLabels[page], kUiVertexShader, fragment.c_str());
        if (!ui.ok()) return ui.error();
        UiProgram& program = renderer->m_uiPrograms[page];
        program.program = std::move(ui.value());
        program.screenSize = program.program.uniform("uScreenSize");
        glUseProgram(program.program.id());
        glUniform1i(program.program.uniform("uFont"), 0);
        glUniform1i(program.program.uniform("uSprites"), 1);
        glUseProgram(0);
    }
    auto blitter = GlBlitter::create();
    if (!blitter.ok()) return blitter.error();
    renderer->m_blitter = std::move(blitter.value());

    renderer->m_uiVertexArray = GlVertexArray(gl::genVertexArray());
    renderer->m_uiVertices = GlBuffer(gl::genBuffer());
    glBindVertexArray(renderer->m_uiVertexArray.get());
    glBindBuffer(GL_ARRAY_BUFFER, renderer->m_uiVertices.get());
    constexpr auto stride = static_cast<GLsizei>(sizeof(UiVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, color)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, rimReach)));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, glyphArea)));
    glBindVertexArray(0);

    const FontAtlas& atlas = renderer->m_font;
    renderer->m_atlas = GlTexture(gl::genTexture());
    glBindTexture(GL_TEXTURE_2D, renderer->m_atlas.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.width(), atlas.height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 atlas.pixels().data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The GPU holds the texels now; the layout needs only the metrics.
    renderer->m_font.releasePixels();

    const SpriteAtlas& sprites = renderer->m_sprites;
    renderer->m_spriteTexture = GlTexture(gl::genTexture());
    glBindTexture(GL_TEXTURE_2D, renderer->m_spriteTexture.get());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sprites.width(), sprites.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 sprites.pixels().data());
    // Deeper mip levels would mix neighbouring sprites.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, SpriteAtlas::kCleanMipLevels);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    // As with the font: the GPU has the texels, the painter needs only the frames.
    renderer->m_sprites.releasePixels();
    renderer->m_fullSizeSprites = GlSampler(gl::genSampler());
    const GLuint fullSize = renderer->m_fullSizeSprites.get();
    glSamplerParameteri(fullSize, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(fullSize, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(fullSize, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(fullSize, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    renderer->applyInterfaceFilter();
    return renderer;
}

void GlRenderer::setViewportSize(int widthPixels, int heightPixels) {
    m_width = widthPixels;
    m_height = heightPixels;
}

void GlRenderer::sceneLoaded(Engine&, Scene&) {
    m_scene.forgetMeshes();
    // A scene load frees the last scene's meshes, objects and GPU copies; hand the freed pages
    // back, so the next scene grows into them rather than on top of them.
    releaseFreedMemory();
}

void GlRenderer::setQuality(RenderQuality quality) {
    m_quality = quality;
    m_settings = renderQualitySettings(quality);
    m_scene.setQuality(m_settings);
    applyInterfaceFilter();
}

void GlRenderer::applyInterfaceFilter() {
    // The sprite atlas is read as the scene's textures are: at Low from the nearest mip level,
    // half the reads of blending two. The font keeps both: text read from one level loses contrast.
    if (m_spriteTexture.get() == 0) return;
    glBindTexture(GL_TEXTURE_2D, m_spriteTexture.get());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    m_settings.trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void GlRenderer::blit(const Texture& source, RenderImage& destination, const Material* material, int pass) {
    // Outside this renderer's frame (frames it does not draw) the copies are only counted.
    if (!m_inFrame) return;
    m_blitter.blit(m_images, source, destination, material, pass);
    ++m_stats.drawCalls;
    ++m_stats.passes;
}

void GlRenderer::frameEnd(Engine& engine) {
    if (!drawsFrames()) return;
    if (m_width != m_framedWidth || m_height != m_framedHeight) {
        // Images of the old size are of no more use: their GPU copies go, and so do the pooled
        // images nobody holds (effects ask for ones of the new size).
        m_images.clear();
        RenderImage::releaseUnusedTemporaries(engine);
        m_screen->setSize(m_width, m_height);
        m_framedWidth = m_width;
        m_framedHeight = m_height;
    }
    m_inFrame = true;
    m_blitter.setGlobals(&Shader::globals(engine));
    m_stats = FrameStats{};
    markPass(nullptr);
    m_scene.beginFrame(engine);
    markPass(&m_stats.shadowMs);
    const ScenePainter::Stats shadows = m_scene.shadowStats();
    m_stats.shadowMapSize = m_scene.shadowMapSize();
    m_stats.shadowMapRedrawn = m_scene.shadowMapRedrawn();
    m_stats.drawCalls += shadows.drawCalls;
    m_stats.triangles += shadows.triangles;
    if (m_stats.shadowMapRedrawn) ++m_stats.passes;
    m_targetCamerasDue = targetCamerasDue();
    if (m_targetCamerasDue) m_targetCamerasFrame = m_framesDrawn;
    RenderSystem::frameCameras(engine, m_cameras);
    // A camera over the whole screen writes every pixel of it (its picture is copied up without
    // blending), so clearing first would only fill the screen once more.
    const bool screenCovered = std::any_of(m_cameras.begin(), m_cameras.end(), [](const Camera* camera) {
        return camera->coversScreen() && !camera->isDestroying();
    });
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, m_width, m_height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    if (!screenCovered) {
        glClearColor(m_sky.r, m_sky.g, m_sky.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // By index: an effect may switch a camera off while it runs.
    for (std::size_t c = 0; c < m_cameras.size(); ++c) {
        const Camera& camera = *m_cameras[c];
        if (camera.isDestroying() || keepsLastPicture(camera)) continue;
        drawCamera(engine, camera);
    }
    markPass(&m_stats.sceneMs);
    // The scene's pictures are handed to the rasteriser before the interface is drawn over them.
    // Left in one submission with the interface, the software rasteriser sometimes blended the
    // interface's translucent pieces (the minimap's frame) over the screen as it was before the
    // scene's copy reached it, so the same frame came out differently from run to run.
    glFlush();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, m_width, m_height);
    drawUi(engine);
    markPass(&m_stats.interfaceMs);
    m_inFrame = false;
    m_blitter.setGlobals(nullptr);
    ++m_framesDrawn;
    // A frame that built programs also compiled their draw-time variants, after the last build:
    // hand back what the compiler freed, so the race runs on less than its first frame needed.
    if (GlProgram::buildCount() != m_buildsTrimmed) {
        m_buildsTrimmed = GlProgram::buildCount();
        releaseFreedMemory();
    }
}

void GlRenderer::markPass(double* into) {
    if (!m_passTiming) return;
    glFinish();
    const auto now = std::chrono::steady_clock::now();
    if (into != nullptr) *into += std::chrono::duration<double, std::milli>(now - m_passMark).count();
    m_passMark = now;
}

bool GlRenderer::targetCamerasDue() const {
    // Cameras drawing into images (the minimap) may skip frames at lower qualities: their
    // pictures change little from one frame to the next, and the images keep the last ones.
    // The shadow map may skip frames too; the two take turns, so that no frame pays for both
    // (an even frame time), a turn waiting at most one frame for the other.
    const auto interval = static_cast<std::uint64_t>(std::max(1, m_settings.targetCameraInterval));
    const std::uint64_t since = m_framesDrawn - m_targetCamerasFrame;
    return interval == 1 || since > interval || (since == interval && !m_stats.shadowMapRedrawn);
}

bool GlRenderer::keepsLastPicture(const Camera& camera) const {
    const RenderImage* target = camera.targetTexture.target;
    if (target == nullptr || m_targetCamerasDue) return false;
    return m_images.holdsCameraPicture(*target);
}

void GlRenderer::drawCamera(const Engine& engine, const Camera& camera) {
    PostProcessVolume* volume = RenderSystem::cameraPasses(camera, m_effects);
    const bool passes = !m_effects.empty() || volume != nullptr;
    const int width = camera.pixelWidth();
    const int height = camera.pixelHeight();
    RenderImage* target = camera.targetTexture.target;
    const auto corner = [&camera](int targetWidth, int targetHeight) {
        return std::pair<int, int>(static_cast<int>(std::lround(std::clamp(camera.rect.x, 0.0f, 1.0f) * static_cast<float>(targetWidth))),
                                   static_cast<int>(std::lround(std::clamp(camera.rect.y, 0.0f, 1.0f) * static_cast<float>(targetHeight))));
    };
    // A camera on the screen may draw its scene smaller (pixel work is what software rendering
    // pays for); a camera into an image keeps the image's size, which its user chose.
    const float scale = target == nullptr ? sceneDrawScale(m_settings, m_width, m_height) : 1.0f;
    const int drawWidth = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
    const int drawHeight = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));
    const bool scaled = drawWidth != width || drawHeight != height;
    if (target == nullptr) {
        m_stats.sceneWidth = drawWidth;
        m_stats.sceneHeight = drawHeight;
    } else {
        ++m_stats.targetCamerasDrawn;
    }

    // The camera draws into an image of its own when passes follow, it draws smaller or its
    // target is the screen (the window has no depth buffer: a full-size one would sit unused
    // whenever the scene is drawn smaller), else straight into its target image.
    RenderImage* rendered = passes || scaled || target == nullptr
                                ? &RenderImage::getTemporary(camera.engine(), drawWidth, drawHeight, 24, RenderFormat::Rgba8)
                                : target;
    auto [x, y] = rendered == target ? corner(target->width(), target->height()) : std::pair<int, int>(0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, m_images.framebuffer(*rendered, true));
    glViewport(x, y, drawWidth, drawHeight);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, drawWidth, drawHeight);
    glDepthMask(GL_TRUE);
    glClearColor(m_sky.r, m_sky.g, m_sky.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    // The projection's shape is the camera's on the screen, whatever size it is drawn at.
    m_scene.draw(engine, camera, width, height);
    const ScenePainter::Stats drawn = m_scene.lastStats();
    m_stats.drawCalls += drawn.drawCalls;
    m_stats.triangles += drawn.triangles;
    ++m_stats.passes;
    if (rendered == target) return;

    markPass(&m_stats.sceneMs);
    m_blitter.setCameraDepth(m_images.depthTexture(*rendered));
    const auto [screenX, screenY] = corner(m_width, m_height);
    m_blitter.setScreenViewport(screenX, screenY, width, height);
    RenderImage& passesInto = target != nullptr ? *target : *m_screen;
    if (passes && scaled) {
        // The passes at the smaller size, then one filtered copy up to the screen: cheaper than a
        // last pass reading its several images filtered at every screen pixel.
        RenderImage& composed = RenderImage::getTemporary(camera.engine(), drawWidth, drawHeight, 0, RenderFormat::Rgba8);
        RenderSystem::runPasses(camera, m_effects, volume, *rendered, composed);
        m_blitter.blit(m_images, composed, passesInto, nullptr, 0);
        RenderImage::releaseTemporary(composed);
    } else if (passes) {
        // Passes into a target fill it whole; into the screen, the camera's viewport.
        RenderSystem::runPasses(camera, m_effects, volume, *rendered, passesInto);
    } else {
        m_blitter.blit(m_images, *rendered, passesInto, nullptr, 0);
    }
    if (scaled || !passes) {  // the copy into the target
        ++m_stats.drawCalls;
        ++m_stats.passes;
    }
    m_blitter.setCameraDepth(0);
    RenderImage::releaseTemporary(*rendered);
    markPass(&m_stats.effectsMs);
}

void GlRenderer::markFullSizeSprites() {
    // A sprite drawn at its painted size or larger reads only the atlas's full-size level: the
    // mip filter would pick it anyway (the nearest level up to √2 texels a pixel; with levels
    // blended, only up to one). Read through a sampler without mip levels, the software
    // renderer skips the level-of-detail work on those pixels (most of the interface's), and
    // the pixels are the same.
    const float fullSizeLimit = m_settings.trilinear ? 1.0001f : 1.25f;
    const Vec2 atlas(static_cast<float>(m_sprites.width()), static_cast<float>(m_sprites.height()));
    m_uiRunKeys.resize(m_uiTriangles.size() / 3 + 1);
    for (std::size_t t = 0; t < m_uiRunKeys.size(); ++t) {
        const std::size_t first = t * 3;
        if (first >= m_uiTriangles.size()) {
            m_uiRunKeys[t] = 0;
            continue;
        }
        const int page = std::clamp(static_cast<int>(std::lround(m_uiTriangles[first].page)), 0, kUiPages - 1);
        bool fullSize = false;
        if (page == static_cast<int>(UiPage::Sprites) && first + 2 < m_uiTriangles.size()) {
            const float texels =
                uiTexelsPerPixel(m_uiTriangles[first], m_uiTriangles[first + 1], m_uiTriangles[first + 2], atlas);
            fullSize = texels > 0.0f && texels <= fullSizeLimit;
        }
        m_uiRunKeys[t] = static_cast<std::uint8_t>(page + (fullSize ? kUiPages : 0));
    }
}

void GlRenderer::drawUi(const Engine& engine) {
    const Vec2 screen(static_cast<float>(m_width), static_cast<float>(m_height));
    m_uiPainter.paint(engine, screen, m_uiTriangles);
    const std::vector<UiTextureQuad>& quads = m_uiPainter.textureQuads();
    if (m_uiTriangles.empty() && quads.empty()) return;
    ++m_stats.passes;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindBuffer(GL_ARRAY_BUFFER, m_uiVertices.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_uiTriangles.size() * sizeof(UiVertex)),
                 m_uiTriangles.data(), GL_STREAM_DRAW);
    markFullSizeSprites();
    std::size_t drawn = 0;
    const auto drawTrianglesUpTo = [&](std::size_t end) {
        if (end > drawn) {
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, m_spriteTexture.get());
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, m_atlas.get());
            glBindVertexArray(m_uiVertexArray.get());
        }
        // In runs of one page (an element's corners share theirs) and one way of reading the
        // sprites, each with that page's program.
        const auto keyOf = [this](std::size_t vertex) { return m_uiRunKeys[vertex / 3]; };
        while (drawn < end) {
            const std::uint8_t key = keyOf(drawn);
            std::size_t runEnd = drawn;
            while (runEnd < end && keyOf(runEnd) == key) ++runEnd;
            const UiProgram& program = m_uiPrograms[key % kUiPages];
            glUseProgram(program.program.id());
            glUniform2f(program.screenSize, screen.x, screen.y);
            glBindSampler(1, key >= kUiPages ? m_fullSizeSprites.get() : 0);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(drawn), static_cast<GLsizei>(runEnd - drawn));
            ++m_stats.drawCalls;
            drawn = runEnd;
        }
        glBindSampler(1, 0);
        glBindVertexArray(0);
    };
    // Each RawImage between the elements under it and those over it.
    for (const UiTextureQuad& quad : quads) {
        drawTrianglesUpTo(quad.vertex);
        const RawImage& image = *quad.image;
        const GLuint texture = m_images.sampled(*image.texture.target);
        m_blitter.drawTexturedQuad(texture, Vec4(quad.pixels.min, quad.pixels.size), image.uvRect, image.color, screen);
        ++m_stats.drawCalls;
    }
    drawTrianglesUpTo(m_uiTriangles.size());
    glDisable(GL_BLEND);
}

std::vector<std::uint8_t> GlRenderer::readPixels() const {
    const int width = viewportWidth();
    const int height = viewportHeight();
    const auto rowBytes = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> bottomUp(rowBytes * static_cast<std::size_t>(height));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<std::uint8_t> topDown(bottomUp.size());
    for (std::size_t row = 0; row < static_cast<std::size_t>(height); ++row) {
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(row * rowBytes), rowBytes,
                    topDown.begin() + static_cast<std::ptrdiff_t>((static_cast<std::size_t>(height) - 1 - row) * rowBytes));
    }
    return topDown;
}

}  // namespace ds
