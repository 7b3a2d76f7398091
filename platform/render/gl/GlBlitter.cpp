#include "platform/render/gl/GlBlitter.h"

#include <array>
#include <string_view>

#include <fmt/format.h>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/Log.h"
#include "platform/render/Material.h"
#include "platform/render/RenderImage.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture2D.h"

namespace ds {

namespace {

// One triangle over the whole viewport; vUv runs 0..1 across it.
constexpr const char* kFullScreenVertex = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 corner = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    vUv = corner * 0.5 + 0.5;
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";

// What every pass shares. A copy onto an image of the source's size reads texels as they are,
// so a pass that leaves a pixel alone leaves it bit for bit; onto another size (the scene drawn
// smaller, filtered up to the screen) it reads them filtered. Each pass is built both ways, as
// FILTERED_SOURCE says, and chosen by the sizes: the software renderer would pay for both reads
// of a branch. Render images have no mip levels, so their reads name level 0: the software
// renderer then skips working out a level per pixel.
constexpr std::string_view kCommon = R"(#version 330 core
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D _MainTex;
uniform vec2 uDestSize;

vec4 sourceTexel() {
#ifdef FILTERED_SOURCE
    return textureLod(_MainTex, vUv, 0.0);
#else
    return texelFetch(_MainTex, ivec2(vUv * uDestSize), 0);
#endif
}

// How far the surface seen at uv moved on the screen since the previous frame (in uv), from the
// depth and the current-to-previous clip matrix. An all-zero matrix (no previous frame), a point
// behind the previous camera or anything not finite reads as no motion, so nothing turns black.
uniform sampler2D _CameraDepthTexture;
uniform mat4 _CurrentToPreviousViewProjectionMatrix;
const float kMaxShift = 0.06;
vec2 cameraMotion(vec2 uv) {
    float depth = textureLod(_CameraDepthTexture, uv, 0.0).r;
    vec4 here = vec4(uv * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
    vec4 before = _CurrentToPreviousViewProjectionMatrix * here;
    if (!(before.w > 1e-6)) return vec2(0.0);
    vec2 motion = (here.xy - before.xy / before.w) * 0.5;
    float shift = length(motion);
    if (!(shift < 1e6)) return vec2(0.0);
    return shift > kMaxShift ? motion * (kMaxShift / shift) : motion;
}
)";

constexpr std::string_view kCopy = R"(
void main() { fragColor = sourceTexel(); }
)";

// A plain copy onto another size (the scene drawn smaller, filtered up to the screen), as two
// triangles over the viewport reading the source with texture(): the software renderer runs that
// shape on its fast path for scaled copies, several times cheaper per pixel than the general one,
// when both images have the window's own texel layout (GlImageCache's images do).
constexpr const char* kScaledCopyVertex = R"(#version 330 core
out vec2 vUv;
void main() {
    vUv = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    gl_Position = vec4(vUv * 2.0 - 1.0, 0.0, 1.0);
}
)";
constexpr const char* kScaledCopyFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D _MainTex;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, vUv); }
)";

// Pass 0 of the boost blur, at a fraction of the screen: the average along the motion, and in
// alpha how much of it to show (none below half a screen pixel of motion).
constexpr std::string_view kFastBlur = R"(
uniform float _Distance;
const int kSamples = 8;
void main() {
    vec2 motion = cameraMotion(vUv) * _Distance;
    vec3 sum = vec3(0.0);
    for (int i = 0; i < kSamples; ++i) {
        float t = float(i) / float(kSamples - 1) - 0.5;
        sum += textureLod(_MainTex, vUv + motion * t, 0.0).rgb;
    }
    float pixels = length(motion * vec2(textureSize(_MainTex, 0)));
    fragColor = vec4(sum / float(kSamples), smoothstep(0.5, 1.5, pixels));
}
)";

// Pass 1: the full image, with the blur where it moved and the mask allows.
constexpr std::string_view kFastCompose = R"(
uniform sampler2D _BlurTex;
uniform sampler2D _MaskTex;
void main() {
    vec4 source = sourceTexel();
    vec4 blur = textureLod(_BlurTex, vUv, 0.0);
    float amount = clamp(blur.a * textureLod(_MaskTex, vUv, 0.0).r, 0.0, 1.0);
    fragColor = vec4(mix(source.rgb, blur.rgb, amount), source.a);
}
)";

// Pass 0 of the volume's blur, at a quarter of the size: the average along the motion over the shutter's
// share of the frame, and in alpha how much of it to show (none below half a pixel of motion).
constexpr std::string_view kVolumeBlur = R"(
uniform float _ShutterFraction;
uniform float _SampleCount;
void main() {
    vec2 motion = cameraMotion(vUv) * _ShutterFraction;
    float pixels = length(motion * vec2(textureSize(_MainTex, 0)));
    if (pixels < 0.5) {
        fragColor = vec4(0.0);
        return;
    }
    // No upper bound here: the material clamps the count to 32. A bound the compiler can see lets it
    // unroll the loop into 32 filtered reads, which the software renderer took half a second and
    // about 9 MB to compile on a machine's first race.
    int samples = max(int(_SampleCount + 0.5), 1);
    vec3 sum = vec3(0.0);
    for (int i = 0; i < samples; ++i) {
        float t = samples == 1 ? 0.0 : float(i) / float(samples - 1) - 0.5;
        sum += textureLod(_MainTex, vUv + motion * t, 0.0).rgb;
    }
    fragColor = vec4(sum / float(samples), smoothstep(0.5, 1.5, pixels));
}
)";

// Pass 1: the full image, with the smear where it moved and the mask the boost's blur set
// allows (white, everywhere, when none was set).
constexpr std::string_view kVolumeCompose = R"(
uniform sampler2D _BlurTex;
uniform sampler2D _MaskTex;
void main() {
    vec4 source = sourceTexel();
    vec4 blur = textureLod(_BlurTex, vUv, 0.0);
    float amount = clamp(blur.a * textureLod(_MaskTex, vUv, 0.0).r, 0.0, 1.0);
    fragColor = vec4(mix(source.rgb, blur.rgb, amount), source.a);
}
)";

constexpr const char* kQuadVertex = R"(#version 330 core
uniform vec4 uPixels;
uniform vec4 uUv;
uniform vec2 uScreen;
out vec2 vUv;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    vUv = uUv.xy + corner * uUv.zw;
    gl_Position = vec4((uPixels.xy + corner * uPixels.zw) / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kQuadFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uTexture;
uniform vec4 uTint;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * uTint; }
)";

constexpr GLint kMaxSamplers = 8;

struct KnownPass {
    const char* shader;
    int pass;
    std::string_view body;
};
constexpr KnownPass kKnownPasses[] = {
    {"Hidden/FastMotionBlur", 0, kFastBlur},
    {"Hidden/FastMotionBlur", 1, kFastCompose},
    {"Hidden/PostProcessMotionBlur", 0, kVolumeBlur},
    {"Hidden/PostProcessMotionBlur", 1, kVolumeCompose},
};

}  // namespace

Result<GlBlitter::Pass> GlBlitter::build(const std::string& label, const char* fragmentSource, const char* vertexSource) {
    auto program = GlProgram::build(label, vertexSource != nullptr ? vertexSource : kFullScreenVertex, fragmentSource);
    if (!program.ok()) return program.error();
    Pass pass;
    pass.program = std::move(program.value());
    const GLuint id = pass.program.id();
    glUseProgram(id);
    pass.destSize = pass.program.uniform("uDestSize");
    GLint count = 0;
    glGetProgramiv(id, GL_ACTIVE_UNIFORMS, &count);
    GLint unit = 0;
    for (GLint i = 0; i < count; ++i) {
        char name[128] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(id, static_cast<GLuint>(i), sizeof(name), nullptr, &size, &type, name);
        if (name[0] != '_') continue;  // our own uniforms (uDestSize) are set by name
        Slot slot;
        slot.id = Shader::propertyToID(name);
        slot.location = glGetUniformLocation(id, name);
        slot.type = type;
        if (type == GL_SAMPLER_2D) {
            if (unit == kMaxSamplers) return Error{label + ": too many textures for an image pass"};
            slot.unit = unit++;
            glUniform1i(slot.location, slot.unit);
        }
        pass.slots.push_back(slot);
    }
    glUseProgram(0);
    return pass;
}

std::string GlBlitter::passSource(std::string_view body, bool filtered) {
    // The variant's define goes right after the version line.
    std::string text(kCommon);
    if (filtered) text.insert(text.find('\n') + 1, "#define FILTERED_SOURCE\n");
    return text + std::string(body);
}

Result<GlBlitter> GlBlitter::create() {
    GlBlitter blitter;
    auto quad = GlProgram::build("textured quad shader", kQuadVertex, kQuadFragment);
    if (!quad.ok()) return quad.error();
    blitter.m_quad = std::move(quad.value());
    blitter.m_quadPixels = blitter.m_quad.uniform("uPixels");
    blitter.m_quadUv = blitter.m_quad.uniform("uUv");
    blitter.m_quadTint = blitter.m_quad.uniform("uTint");
    blitter.m_quadScreen = blitter.m_quad.uniform("uScreen");
    glUseProgram(blitter.m_quad.id());
    glUniform1i(blitter.m_quad.uniform("uTexture"), 0);
    glUseProgram(0);
    blitter.m_empty = GlVertexArray(gl::genVertexArray());
    return blitter;
}

const GlBlitter::Pass* GlBlitter::copyPass(bool filtered) {
    const std::size_t which = filtered ? 1 : 0;
    if (m_copy[which] || m_copyFailed[which]) return m_copy[which] ? &*m_copy[which] : nullptr;
    auto built = build(filtered ? "image copy shader (filtered)" : "image copy shader", passSource(kCopy, filtered).c_str());
    if (!built.ok()) {
        m_copyFailed[which] = true;
        Log::error("render: {}; images are not copied", built.error().message);
        return nullptr;
    }
    m_copy[which] = std::move(built.value());
    return &*m_copy[which];
}

const GlBlitter::Pass* GlBlitter::passFor(const Material* material, int pass, bool filtered) {
    if (material == nullptr) return copyPass(filtered);
    PassKey key{material->shaderName(), pass, filtered};
    if (auto found = m_passes.find(key); found != m_passes.end()) {
        return found->second ? &*found->second : copyPass(filtered);
    }
    // Built on first use: a program holds about a megabyte in the software renderer, and a
    // game uses only some of the passes at one size or the other.
    std::optional<Pass>& made = m_passes[key];
    for (const KnownPass& known : kKnownPasses) {
        if (material->shaderName() != known.shader || pass != known.pass) continue;
        auto built = build(fmt::format("{} pass {}{}", known.shader, known.pass, filtered ? " (filtered)" : ""),
                           passSource(known.body, filtered).c_str());
        if (built.ok()) {
            made = std::move(built.value());
            return &*made;
        }
        Log::error("render: {}; the image is copied as it is", built.error().message);
        return copyPass(filtered);
    }
    Log::warningOnce("GlBlitter." + material->shaderName(),
                     fmt::format("no image shader '{}' with pass {}; the image is copied as it is",
                                 material->shaderName(), pass));
    return copyPass(filtered);
}

const GlBlitter::Pass* GlBlitter::scaledCopy() {
    if (!m_scaledCopy) {
        auto built = build("scaled image copy shader", kScaledCopyFragment, kScaledCopyVertex);
        if (!built.ok()) {
            Log::error("render: {}; scaled copies take the general path", built.error().message);
            m_scaledCopy = Pass{};  // tried once
        } else {
            m_scaledCopy = std::move(built.value());
        }
    }
    return m_scaledCopy->program.id() != 0 ? &*m_scaledCopy : copyPass(true);
}

void GlBlitter::blit(GlImageCache& images, const Texture& source, RenderImage& destination, const Material* material,
                     int pass) {
    static const int mainTex = Shader::propertyToID("_MainTex");
    static const int cameraDepth = Shader::propertyToID("_CameraDepthTexture");
    int width = destination.width();
    int height = destination.height();
    if (images.isScreen(destination)) {
        width = m_screenViewport.width;
        height = m_screenViewport.height;
    }
    const bool filtered = source.width() != width || source.height() != height;
    const Pass* found = material == nullptr && filtered ? scaledCopy() : passFor(material, pass, filtered);
    if (found == nullptr) return;
    const Pass& program = *found;
    const bool quad = m_scaledCopy.has_value() && found == &*m_scaledCopy;
    // Every texture is found (and made, on first use) before any is bound: making one binds it
    // and its framebuffer for a moment, which would undo the bindings made so far.
    std::array<GLuint, kMaxSamplers> textures{};
    for (const Slot& slot : program.slots) {
        if (slot.type != GL_SAMPLER_2D) continue;
        GLuint& texture = textures[static_cast<std::size_t>(slot.unit)];
        if (slot.id == mainTex) {
            texture = images.sampled(source);
        } else if (slot.id == cameraDepth && m_cameraDepth != 0) {
            texture = m_cameraDepth;
        } else {
            const Texture* bound = material != nullptr ? material->getTexture(slot.id) : nullptr;
            if (bound == nullptr && m_globals != nullptr) bound = m_globals->texture(slot.id);
            texture = images.sampled(bound != nullptr ? *bound : Texture2D::white());
        }
    }
    for (const Slot& slot : program.slots) {
        if (slot.type != GL_SAMPLER_2D) continue;
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(slot.unit));
        glBindTexture(GL_TEXTURE_2D, textures[static_cast<std::size_t>(slot.unit)]);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, images.framebuffer(destination, false));
    if (images.isScreen(destination)) {
        glViewport(m_screenViewport.x, m_screenViewport.y, width, height);
    } else {
        glViewport(0, 0, width, height);
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(program.program.id());
    glUniform2f(program.destSize, static_cast<float>(width), static_cast<float>(height));
    for (const Slot& slot : program.slots) {
        if (slot.type == GL_FLOAT) {
            glUniform1f(slot.location, material != nullptr ? material->getFloat(slot.id).value_or(0.0f) : 0.0f);
        } else if (slot.type == GL_FLOAT_VEC4) {
            const Vec4 value = material != nullptr ? material->getVector(slot.id).value_or(Vec4(0.0f)) : Vec4(0.0f);
            glUniform4fv(slot.location, 1, glm::value_ptr(value));
        } else if (slot.type == GL_FLOAT_MAT4) {
            const Mat4 value = material != nullptr ? material->getMatrix(slot.id).value_or(Mat4(0.0f)) : Mat4(0.0f);
            glUniformMatrix4fv(slot.location, 1, GL_FALSE, glm::value_ptr(value));
        }
    }
    glBindVertexArray(m_empty.get());
    if (quad) {
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    } else {
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
}

void GlBlitter::drawTexturedQuad(GLuint texture, Vec4 pixels, Vec4 uv, const Color& tint, Vec2 screen) {
    glUseProgram(m_quad.id());
    glUniform4fv(m_quadPixels, 1, glm::value_ptr(pixels));
    glUniform4fv(m_quadUv, 1, glm::value_ptr(uv));
    glUniform4f(m_quadTint, tint.r, tint.g, tint.b, tint.a);
    glUniform2f(m_quadScreen, screen.x, screen.y);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(m_empty.get());
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
}

}  // namespace ds
