#pragma once

// What the scene painter's parts share: the per-frame state behind ScenePainter, split across
// ScenePainter.cpp (set-up), ScenePainterGather.cpp (what the frame holds, and the shadow pass),
// ScenePainterDraw.cpp (one camera's draw) and ScenePainterEffects.cpp (trails and particles).
// Only those files include this.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/DebugShapes.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"
#include "platform/render/gl/GlMeshCache.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/GlTextureCache.h"
#include "platform/render/gl/ScenePainter.h"
#include "platform/render/gl/ScenePrograms.h"

namespace ds {

class Light;
class MeshRenderer;
class ParticleSystem;
class TrailRenderer;

namespace scene_painting {

// Toward the sun when the scene has no directional light: high, from behind-left of +z.
inline const Vec3 kDefaultSun = glm::normalize(Vec3(-0.4f, 0.85f, -0.35f));
constexpr float kDefaultGlossiness = 0.2f;

inline bool inMask(std::int32_t cullingMask, int layer) {
    return (static_cast<std::uint32_t>(cullingMask) & (1u << static_cast<unsigned>(layer))) != 0;
}

enum class Kind : std::uint8_t { Standard, Unlit, Transparent };

struct EffectVertex {
    Vec3 position;
    Vec2 uv;
    Color color;
};

}  // namespace scene_painting

struct ScenePainter::Impl {
    struct Item {
        const GpuMesh* mesh = nullptr;
        const void* materialKey = nullptr;  // sorts draws of one material together
        Mat4 model{1.0f};
        glm::mat3 normalMatrix{1.0f};
        Vec4 color{1.0f};
        Vec4 uvTransform{1.0f, 1.0f, 0.0f, 0.0f};
        Vec3 centre{0.0f};
        Vec3 boundsMin{0.0f};  // world axis-aligned box, for culling and front-to-back order
        Vec3 boundsMax{0.0f};
        GLuint texture = 0;
        float glossiness = scene_painting::kDefaultGlossiness;
        int layer = 0;
        scene_painting::Kind kind = scene_painting::Kind::Standard;
        bool castShadows = true;
        bool receiveShadows = true;
        bool mirrored = false;
        bool twoSided = false;  // colliders: their triangles face either way
    };

    ScenePrograms programs;
    GlVertexArray emptyVertexArray;  // the sky needs one bound, with no attributes
    GlVertexArray effectVertexArray;
    GlBuffer effectBuffer;

    GlMeshCache meshes;
    GlTextureCache textures;
    ShadowMap shadows;
    GpuMesh box;
    GpuMesh sphere;
    bool drawColliders = true;

    // Gathered by beginFrame, for every camera of the frame. Reused: a steady frame allocates nothing.
    std::vector<Item> items;
    std::vector<const TrailRenderer*> trails;
    std::vector<const ParticleSystem*> particles;
    std::vector<DebugShape> debugShapes;
    std::vector<std::uint32_t> order;
    std::vector<const MeshProgram*> itemPrograms;  // per item, for the camera being drawn
    std::vector<float> itemDistances;              // per item: eye to its box, for the camera being drawn
    std::vector<scene_painting::EffectVertex> effectVertices;
    std::uint64_t begunFrame = ~std::uint64_t{0};
    const Engine* begunEngine = nullptr;
    double now = 0.0;

    // The frame's environment.
    Vec3 toSun = scene_painting::kDefaultSun;
    Vec3 sunColor{1.0f};
    bool sunShadows = true;
    Vec3 ambient{0.2f};
    float reflection = 1.0f;
    bool fog = false;
    Vec3 fogColor{0.5f};
    float fogDensity = 0.01f;
    Vec3 zenith{0.3f, 0.5f, 0.85f}, horizon{0.7f, 0.8f, 0.9f}, ground{0.3f, 0.3f, 0.3f};
    float stars = 0.0f;
    bool drawSkyPass = false;
    bool shadowsDrawn = false;  ///< the shadow map holds a picture of this scene's sun
    std::uint64_t shadowFrame = 0;          ///< the frame it was drawn in
    const Engine* shadowEngine = nullptr;
    Stats stats;
    Stats shadowStats;
    RenderQualitySettings quality = renderQualitySettings(RenderQuality::Low);

    int colorId = Shader::propertyToID("_Color");
    int mainTexId = Shader::propertyToID("_MainTex");
    int glossinessId = Shader::propertyToID("_Glossiness");
    int tintId = Shader::propertyToID("_Tint");
    int horizonId = Shader::propertyToID("_HorizonColor");
    int groundId = Shader::propertyToID("_GroundColor");
    int starsId = Shader::propertyToID("_Stars");

    void gather(const Engine& engine);
    void addMesh(MeshRenderer& renderer);
    void addDebugShape(const DebugShape& shape);
    void readEnvironment(const Engine& engine, const Light* sun);
    void renderShadows(const Engine& engine);
    void drawSky(const Mat4& viewProjection, const Vec3& eye);
    void setFrameUniforms(const MeshProgram& p, const Mat4& viewProjection, const Vec3& eye);
    MeshVariant variantOf(const Item& item) const;
    void drawItem(const MeshProgram& p, const Item& item);
    void drawEffects(const Camera& camera, const Mat4& viewProjection, const Vec3& eye);
};

}  // namespace ds
