#include "platform/render/gl/GlRenderer.h"

#include <algorithm>
#include <cstddef>

#include "platform/render/Camera.h"
#include "platform/render/InterfaceSprites.h"

namespace ds {

namespace {

constexpr const char* kUiVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aPage;
uniform vec2 uScreenSize;
out vec2 vUv;
out vec4 vColor;
flat out int vPage;
void main() {
    vUv = aUv;
    vColor = aColor;
    vPage = int(aPage + 0.5);
    gl_Position = vec4(aPosition / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kUiFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
flat in int vPage;
uniform sampler2D uFont;
uniform sampler2D uSprites;
out vec4 fragColor;
void main() {
    // The font atlas holds coverage only; sprites carry their own colour, which the tint multiplies.
    if (vPage == 0) fragColor = vec4(vColor.rgb, vColor.a * texture(uFont, vUv).r);
    else fragColor = vColor * texture(uSprites, vUv);
}
)";

}  // namespace

GlRenderer::GlRenderer(FontAtlas font) : m_font(std::move(font)), m_sprites(InterfaceSprites::build()) {}

Result<std::unique_ptr<GlRenderer>> GlRenderer::create(FontAtlas font) {
    std::unique_ptr<GlRenderer> renderer(new GlRenderer(std::move(font)));
    auto scene = ScenePainter::create();
    if (!scene.ok()) return scene.error();
    renderer->m_scene = std::move(scene.value());
    auto ui = GlProgram::build("interface shader", kUiVertexShader, kUiFragmentShader);
    if (!ui.ok()) return ui.error();
    renderer->m_uiProgram = std::move(ui.value());
    renderer->m_screenSizeLocation = renderer->m_uiProgram.uniform("uScreenSize");
    renderer->m_fontLocation = renderer->m_uiProgram.uniform("uFont");
    renderer->m_spritesLocation = renderer->m_uiProgram.uniform("uSprites");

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
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, page)));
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
    return renderer;
}

void GlRenderer::setViewportSize(int widthPixels, int heightPixels) {
    m_width = std::max(1, widthPixels);
    m_height = std::max(1, heightPixels);
}

void GlRenderer::sceneLoaded(Engine&, Scene&) { m_scene.forgetMeshes(); }

void GlRenderer::frameEnd(Engine& engine) {
    if (!m_drawing) return;
    glViewport(0, 0, m_width, m_height);
    glDepthMask(GL_TRUE);
    glClearColor(m_sky.r, m_sky.g, m_sky.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    m_cameras = engine.findObjectsOfType<Camera>();
    std::stable_sort(m_cameras.begin(), m_cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    for (const Camera* camera : m_cameras) {
        // Each camera draws over the ones before it, with a depth buffer of its own.
        glClear(GL_DEPTH_BUFFER_BIT);
        m_scene.draw(engine, *camera);
    }
    drawUi(engine);
    ++m_framesDrawn;
}

void GlRenderer::drawUi(const Engine& engine) {
    m_uiPainter.paint(engine, Vec2(static_cast<float>(m_width), static_cast<float>(m_height)), m_uiTriangles);
    if (m_uiTriangles.empty()) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(m_uiProgram.id());
    glUniform2f(m_screenSizeLocation, static_cast<float>(m_width), static_cast<float>(m_height));
    glUniform1i(m_fontLocation, 0);
    glUniform1i(m_spritesLocation, 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_atlas.get());
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, m_spriteTexture.get());
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(m_uiVertexArray.get());
    glBindBuffer(GL_ARRAY_BUFFER, m_uiVertices.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_uiTriangles.size() * sizeof(UiVertex)),
                 m_uiTriangles.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(m_uiTriangles.size()));
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

std::vector<std::uint8_t> GlRenderer::readPixels() const {
    const auto rowBytes = static_cast<std::size_t>(m_width) * 4;
    std::vector<std::uint8_t> bottomUp(rowBytes * static_cast<std::size_t>(m_height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<std::uint8_t> topDown(bottomUp.size());
    for (std::size_t row = 0; row < static_cast<std::size_t>(m_height); ++row) {
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(row * rowBytes), rowBytes,
                    topDown.begin() + static_cast<std::ptrdiff_t>((static_cast<std::size_t>(m_height) - 1 - row) * rowBytes));
    }
    return topDown;
}

}  // namespace ds
