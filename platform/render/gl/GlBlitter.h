#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Result.h"
#include "platform/render/gl/GlImageCache.h"
#include "platform/render/gl/GlProgram.h"

namespace ds {

class Material;
class RenderImage;
class ShaderGlobals;
class Texture;

/// Runs image copies on the GPU: a full-screen triangle per blit, with the program of the
/// material's shader and pass, fed the material's values by property name (uniforms named as
/// the properties: "_MainTex", "_Distance", ...), the global textures, and the camera's depth as
/// "_CameraDepthTexture". Shaders it knows:
/// - a plain copy (no material);
/// - "Hidden/FastMotionBlur": pass 0 blurs along the camera's screen motion (from the depth and
///   "_CurrentToPreviousViewProjectionMatrix", scaled by "_Distance") into the reduced image,
///   keeping how far it moved in alpha; pass 1 composes "_MainTex" with "_BlurTex" where the
///   motion and the red channel of "_MaskTex" allow;
/// - "Hidden/PostProcessMotionBlur": pass 0 smears along the same motion over the shutter's share
///   ("_ShutterFraction", "_SampleCount") into a quarter-size image, pass 1 composes it ("_BlurTex")
///   under the same "_MaskTex".
/// A source of another size than the destination (the scene drawn smaller) is read filtered.
/// Other shaders copy plainly and say so once. A still camera leaves every pixel as it was.
class GlBlitter {
public:
    static Result<GlBlitter> create();

    /// Where blits into the screen image land: the camera's part of the default framebuffer.
    void setScreenViewport(int x, int y, int width, int height) { m_screenViewport = {x, y, width, height}; }
    /// The depth texture effects read as "_CameraDepthTexture" (0: none, reads as far away).
    void setCameraDepth(GLuint depthTexture) { m_cameraDepth = depthTexture; }
    /// The global textures of the engine whose frame is drawn (nullptr: none).
    void setGlobals(const ShaderGlobals* globals) { m_globals = globals; }

    void blit(GlImageCache& images, const Texture& source, RenderImage& destination, const Material* material, int pass);
    /// Draws `texture` (its `uv` part: x, y, width, height) tinted into `pixels` (x, y, width,
    /// height) of the bound framebuffer of `screen` pixels, blended by alpha.
    void drawTexturedQuad(GLuint texture, Vec4 pixels, Vec4 uv, const Color& tint, Vec2 screen);

private:
    struct Slot {
        int id = 0;  // property number
        GLint location = -1;
        GLenum type = 0;
        GLint unit = -1;  // samplers
    };
    struct Pass {
        GlProgram program;
        std::vector<Slot> slots;
        GLint destSize = -1;
    };
    /// With the full-screen triangle unless `vertexSource` is given.
    static Result<Pass> build(const std::string& label, const char* fragmentSource, const char* vertexSource = nullptr);
    /// `filtered`: the source is not the destination's size, so it is read filtered. Null when
    /// not even the plain copy could be built.
    const Pass* passFor(const Material* material, int pass, bool filtered);
    /// The plain copy, built on first use; null if it cannot be built.
    const Pass* copyPass(bool filtered);
    /// The plain copy onto another size, built on first use (the general filtered copy if it
    /// cannot be built).
    const Pass* scaledCopy();

    static std::string passSource(std::string_view body, bool filtered);

    using PassKey = std::tuple<std::string, int, bool>;  // shader, pass, filtered
    std::map<PassKey, std::optional<Pass>> m_passes;     // empty: not buildable, copied instead
    // Exact and filtered; each built on first use, as a game at one quality may need only one.
    std::optional<Pass> m_copy[2];
    bool m_copyFailed[2] = {false, false};
    std::optional<Pass> m_scaledCopy;  // a default Pass once building it failed
    GlProgram m_quad;
    GLint m_quadPixels = -1, m_quadUv = -1, m_quadTint = -1, m_quadScreen = -1;
    GlVertexArray m_empty;  // core profile draws need a vertex array, even with no attributes
    struct Viewport {
        int x = 0, y = 0, width = 1, height = 1;
    } m_screenViewport;
    GLuint m_cameraDepth = 0;
    const ShaderGlobals* m_globals = nullptr;
};

}  // namespace ds
