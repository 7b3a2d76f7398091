#include "platform/render/gl/ScenePainter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/gl/Frustum.h"
#include "platform/render/gl/GlMeshCache.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/GlTextureCache.h"
#include "platform/render/gl/ScenePrograms.h"
#include "platform/render/gl/SceneShaders.h"

namespace ds {

namespace {

const Vec3 kRoadColor{0.42f, 0.42f, 0.45f};
const Vec3 kStaticColor{0.76f, 0.62f, 0.44f};
const Vec3 kWheelColor{0.12f, 0.12f, 0.13f};
constexpr std::array<Vec3, 6> kBodyColors = {{{0.85f, 0.18f, 0.15f},
                                              {0.15f, 0.40f, 0.85f},
                                              {0.95f, 0.75f, 0.10f},
                                              {0.20f, 0.70f, 0.30f},
                                              {0.70f, 0.25f, 0.75f},
                                              {0.95f, 0.50f, 0.15f}}};
// Toward the sun when the scene has no directional light: high, from behind-left of +z.
const Vec3 kDefaultSun = glm::normalize(Vec3(-0.4f, 0.85f, -0.35f));
constexpr float kDefaultGlossiness = 0.2f;

Vec3 colliderColor(const Collider& collider) {
    if (dynamic_cast<const MeshCollider*>(&collider) != nullptr) return kRoadColor;
    const RigidBody* body = collider.attachedRigidbody();
    if (body == nullptr) return kStaticColor;
    if (dynamic_cast<const SphereCollider*>(&collider) != nullptr) return kWheelColor;
    // One colour per car, steady from frame to frame.
    return kBodyColors[body->object().creationOrder() % kBodyColors.size()];
}

Mat4 placementOf(const Transform& t, bool withScale) {
    Mat4 m = glm::translate(Mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    return withScale ? glm::scale(m, t.lossyScale()) : m;
}

bool inMask(std::int32_t cullingMask, int layer) {
    return (static_cast<std::uint32_t>(cullingMask) & (1u << static_cast<unsigned>(layer))) != 0;
}

Mesh unitBox() {
    Mesh box;
    box.name = "collider box";
    for (int i = 0; i < 8; ++i) {
        box.positions.emplace_back((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
    }
    box.indices = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1, 2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    return box;
}

Mesh unitSphere() {
    constexpr int kRings = 8, kSegments = 12;
    Mesh sphere;
    sphere.name = "collider sphere";
    for (int r = 0; r <= kRings; ++r) {
        const float polar = glm::pi<float>() * static_cast<float>(r) / kRings;
        for (int s = 0; s <= kSegments; ++s) {
            const float azimuth = glm::two_pi<float>() * static_cast<float>(s) / kSegments;
            const Vec3 p(std::sin(polar) * std::cos(azimuth), std::cos(polar), std::sin(polar) * std::sin(azimuth));
            sphere.positions.push_back(p);
            sphere.normals.push_back(p);
        }
    }
    for (int r = 0; r < kRings; ++r) {
        for (int s = 0; s < kSegments; ++s) {
            const auto a = static_cast<std::uint32_t>(r * (kSegments + 1) + s);
            const auto b = a + kSegments + 1;
            sphere.indices.insert(sphere.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
    return sphere;
}

struct Bounds {
    Vec3 min{0.0f};
    Vec3 max{0.0f};
};

/// The world box around a mesh's own box once placed.
Bounds worldBounds(const Mat4& model, const GpuMesh& mesh) {
    const Vec3 centre = Vec3(model * Vec4((mesh.boundsMin + mesh.boundsMax) * 0.5f, 1.0f));
    const Vec3 half = (mesh.boundsMax - mesh.boundsMin) * 0.5f;
    Vec3 extent(0.0f);
    for (int axis = 0; axis < 3; ++axis) {
        extent[axis] = std::abs(model[0][axis]) * half.x + std::abs(model[1][axis]) * half.y +
                       std::abs(model[2][axis]) * half.z;
    }
    return {centre - extent, centre + extent};
}

/// How far the eye is from a box (0 inside it): the order of opaque draws, nearest first, so the
/// depth test rejects hidden pixels before they are shaded.
float distanceToBox(const Vec3& eye, const Vec3& min, const Vec3& max) {
    return glm::length(glm::max(glm::max(min - eye, eye - max), Vec3(0.0f)));
}

enum class Kind : std::uint8_t { Standard, Unlit, Transparent };

Kind kindOf(const Material* material) {
    if (material == nullptr) return Kind::Standard;
    const std::string& shader = material->shaderName();
    if (shader == "Unlit") return Kind::Unlit;
    if (shader == "Transparent") return Kind::Transparent;
    return Kind::Standard;
}

struct EffectVertex {
    Vec3 position;
    Vec2 uv;
    Color color;
};

}  // namespace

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
        float glossiness = kDefaultGlossiness;
        int layer = 0;
        Kind kind = Kind::Standard;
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
    std::vector<std::uint32_t> order;
    std::vector<const MeshProgram*> itemPrograms;  // per item, for the camera being drawn
    std::vector<float> itemDistances;              // per item: eye to its box, for the camera being drawn
    std::vector<EffectVertex> effectVertices;
    std::uint64_t begunFrame = ~std::uint64_t{0};
    const Engine* begunEngine = nullptr;
    double now = 0.0;

    // The frame's environment.
    Vec3 toSun = kDefaultSun;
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
    bool shadowsDrawn = false;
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
    void addCollider(const Collider& collider);
    void readEnvironment(const Engine& engine, const Light* sun);
    void renderShadows(const Engine& engine);
    void drawSky(const Mat4& viewProjection, const Vec3& eye);
    void setFrameUniforms(const MeshProgram& p, const Mat4& viewProjection, const Vec3& eye);
    MeshVariant variantOf(const Item& item) const;
    void drawItem(const MeshProgram& p, const Item& item);
    void drawEffects(const Camera& camera, const Mat4& viewProjection, const Vec3& eye);
};

Result<ScenePainter> ScenePainter::create() {
    auto impl = std::make_unique<Impl>();
    if (Status prepared = impl->programs.prepare(); !prepared.ok()) return prepared.error();

    impl->emptyVertexArray = GlVertexArray(gl::genVertexArray());
    impl->effectVertexArray = GlVertexArray(gl::genVertexArray());
    impl->effectBuffer = GlBuffer(gl::genBuffer());
    glBindVertexArray(impl->effectVertexArray.get());
    glBindBuffer(GL_ARRAY_BUFFER, impl->effectBuffer.get());
    constexpr auto stride = static_cast<GLsizei>(sizeof(EffectVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(EffectVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(EffectVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(EffectVertex, color)));
    glBindVertexArray(0);

    impl->box = GpuMesh::upload(unitBox());
    impl->sphere = GpuMesh::upload(unitSphere());
    impl->shadows.setQuality(impl->quality.shadows);
    impl->shadows.setBoxSize(impl->quality.shadowBoxMetres);
    impl->textures.setTrilinear(impl->quality.trilinear);
    ScenePainter painter;
    painter.m_impl = std::move(impl);
    return painter;
}

ScenePainter::ScenePainter() = default;
ScenePainter::~ScenePainter() = default;
ScenePainter::ScenePainter(ScenePainter&&) noexcept = default;
ScenePainter& ScenePainter::operator=(ScenePainter&&) noexcept = default;

void ScenePainter::setDrawColliders(bool draw) {
    if (m_impl) m_impl->drawColliders = draw;
}
bool ScenePainter::drawColliders() const { return m_impl && m_impl->drawColliders; }
void ScenePainter::setShadowQuality(ShadowQuality quality) {
    if (m_impl) m_impl->shadows.setQuality(quality);
}
ShadowQuality ScenePainter::shadowQuality() const { return m_impl ? m_impl->shadows.quality() : ShadowQuality::Off; }
void ScenePainter::setQuality(const RenderQualitySettings& settings) {
    if (!m_impl) return;
    m_impl->quality = settings;
    m_impl->shadows.setQuality(settings.shadows);
    m_impl->shadows.setBoxSize(settings.shadowBoxMetres);
    m_impl->textures.setTrilinear(settings.trilinear);
}
void ScenePainter::forgetMeshes() {
    if (m_impl) m_impl->meshes.prune();
}
ScenePainter::Stats ScenePainter::lastStats() const { return m_impl ? m_impl->stats : Stats{}; }
ScenePainter::Stats ScenePainter::shadowStats() const { return m_impl ? m_impl->shadowStats : Stats{}; }
int ScenePainter::shadowMapSize() const { return m_impl && m_impl->shadowsDrawn ? m_impl->shadows.size() : 0; }

// --- Gathering ------------------------------------------------------------------------------

void ScenePainter::Impl::addMesh(MeshRenderer& renderer) {
    const GpuMesh* gpu = meshes.find(renderer.mesh.target);
    if (gpu == nullptr) return;
    const Material* material = renderer.hasOwnMaterial() ? &renderer.material()
                               : renderer.sharedMaterials.empty() ? nullptr
                                                                  : renderer.sharedMaterials.front().target;
    Item& item = items.emplace_back();
    item.mesh = gpu;
    item.materialKey = material;
    const Transform& t = renderer.transform();
    item.model = placementOf(t, true);
    const glm::mat3 linear(item.model);
    item.normalMatrix = glm::inverseTranspose(linear);
    item.mirrored = glm::determinant(linear) < 0.0f;
    item.centre = t.position();
    const Bounds bounds = worldBounds(item.model, *gpu);
    item.boundsMin = bounds.min;
    item.boundsMax = bounds.max;
    item.layer = renderer.object().layer();
    item.kind = kindOf(material);
    item.castShadows = renderer.castShadows;
    item.receiveShadows = renderer.receiveShadows;
    item.texture = textures.white();
    if (material != nullptr) {
        if (auto tint = material->getVector(colorId)) item.color = *tint;
        item.texture = textures.find(material->getTexture(mainTexId));
        const Vec2 scale = material->textureScale(mainTexId);
        const Vec2 offset = material->textureOffset(mainTexId);
        item.uvTransform = Vec4(scale, offset);
        item.glossiness = std::clamp(material->getFloat(glossinessId).value_or(kDefaultGlossiness), 0.0f, 1.0f);
    }
}

void ScenePainter::Impl::addCollider(const Collider& collider) {
    if (collider.isTrigger) return;
    const SceneObject& object = collider.object();
    if (object.getComponentInParent<MeshRenderer>() != nullptr) return;
    const Transform& t = object.transform();
    Mat4 model;
    const GpuMesh* gpu = nullptr;
    if (const auto* b = dynamic_cast<const BoxCollider*>(&collider)) {
        model = glm::scale(glm::translate(placementOf(t, true), b->center), b->size);
        gpu = &box;
    } else if (const auto* s = dynamic_cast<const SphereCollider*>(&collider)) {
        const Vec3 scale = t.lossyScale();
        const float largest = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
        model = glm::scale(glm::translate(placementOf(t, false), s->center * scale), Vec3(s->radius * largest));
        gpu = &sphere;
    } else if (const auto* c = dynamic_cast<const CapsuleCollider*>(&collider)) {
        // An ellipsoid of the capsule's extent reads well enough at stand-in quality.
        Vec3 extent(c->radius);
        const int axis = std::clamp(c->direction, 0, 2);
        extent[axis] = std::max(c->radius, c->height * 0.5f);
        model = glm::scale(glm::translate(placementOf(t, true), c->center), extent);
        gpu = &sphere;
    } else if (const auto* m = dynamic_cast<const MeshCollider*>(&collider)) {
        model = placementOf(t, true);
        gpu = meshes.find(m->sharedMesh);
    }
    if (gpu == nullptr) return;
    Item& item = items.emplace_back();
    item.mesh = gpu;
    item.model = model;
    const glm::mat3 linear(model);
    item.normalMatrix = glm::inverseTranspose(linear);
    item.centre = Vec3(model[3]);
    const Bounds bounds = worldBounds(model, *gpu);
    item.boundsMin = bounds.min;
    item.boundsMax = bounds.max;
    item.layer = object.layer();
    item.color = Vec4(colliderColor(collider), 1.0f);
    item.texture = textures.white();
    item.twoSided = true;
}

void ScenePainter::Impl::gather(const Engine& engine) {
    items.clear();
    trails.clear();
    particles.clear();
    const Light* sun = nullptr;
    for (SceneObject* object : engine.allObjects()) {
        if (!object->activeInHierarchy() || object->isDestroying()) continue;
        for (const auto& owned : object->components()) {
            Component* c = owned.get();
            if (c->isDestroying() || !c->enabled()) continue;
            if (auto* renderer = dynamic_cast<MeshRenderer*>(c)) {
                addMesh(*renderer);
            } else if (const auto* trail = dynamic_cast<const TrailRenderer*>(c)) {
                if (trail->pointCount() >= 2) trails.push_back(trail);
            } else if (const auto* system = dynamic_cast<const ParticleSystem*>(c)) {
                if (system->particleCount() > 0) particles.push_back(system);
            } else if (const auto* light = dynamic_cast<const Light*>(c)) {
                if (sun == nullptr && light->lightType == LightType::Directional) sun = light;
            } else if (const auto* collider = dynamic_cast<const Collider*>(c)) {
                if (drawColliders) addCollider(*collider);
            }
        }
    }
    readEnvironment(engine, sun);
}

void ScenePainter::Impl::readEnvironment(const Engine& engine, const Light* sun) {
    if (sun != nullptr) {
        // A directional light shines along its object's +z.
        toSun = -glm::normalize(sun->transform().forward());
        sunColor = Vec3(sun->color) * std::max(sun->intensity, 0.0f);
        sunShadows = sun->shadows;
    } else {
        toSun = kDefaultSun;
        sunColor = Vec3(1.0f);
        sunShadows = true;
    }
    static const RenderSettings kDefaults;
    const RenderSettings* found = engine.activeScene().findService<RenderSettings>();
    const RenderSettings& settings = found != nullptr ? *found : kDefaults;
    ambient = Vec3(settings.ambientLight) * std::max(settings.ambientIntensity, 0.0f);
    reflection = std::clamp(settings.reflectionIntensity, 0.0f, 1.0f);
    fog = settings.fog;
    fogColor = Vec3(settings.fogColor);
    fogDensity = std::max(settings.fogDensity, 0.0f);
    if (const Material* sky = settings.skybox.target) {
        zenith = Vec3(sky->getVector(tintId).value_or(Vec4(0.5f, 0.5f, 0.5f, 1.0f)));
        horizon = sky->getVector(horizonId) ? Vec3(*sky->getVector(horizonId)) : glm::mix(zenith, Vec3(1.0f), 0.45f);
        ground = sky->getVector(groundId) ? Vec3(*sky->getVector(groundId)) : zenith * 0.45f;
        stars = std::clamp(sky->getFloat(starsId).value_or(0.0f), 0.0f, 1.0f);
        drawSkyPass = true;
    } else {
        // No sky material: a fogged scene fades into a plain fog-coloured sky; without fog the
        // target's clear colour is the sky.
        zenith = horizon = ground = fogColor;
        stars = 0.0f;
        drawSkyPass = fog;
    }
}

void ScenePainter::Impl::renderShadows(const Engine& engine) {
    shadowsDrawn = false;
    shadowStats = Stats{};
    const Camera* main = Camera::main();
    if (!shadows.ready() || !sunShadows || main == nullptr || toSun.y <= 0.0f) return;
    (void)engine;
    shadows.fit(main->transform().position(), main->transform().forward(), toSun);
    GLint drawFramebuffer = 0;
    GLint readFramebuffer = 0;
    GLint viewport[4] = {};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    shadows.beginPass();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(programs.shadow().id());
    const Mat4& light = shadows.lightViewProjection();
    // The sun's box is the whole of what can cast into the map.
    const Frustum sunBox = Frustum::of(light);
    for (const Item& item : items) {
        if (!item.castShadows || item.kind == Kind::Transparent) continue;
        if (!sunBox.intersects(item.boundsMin, item.boundsMax)) continue;
        const Mat4 lightModel = light * item.model;
        glUniformMatrix4fv(programs.shadowLightModel(), 1, GL_FALSE, glm::value_ptr(lightModel));
        glBindVertexArray(item.mesh->vertexArray.get());
        glDrawElements(GL_TRIANGLES, item.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
        ++shadowStats.drawCalls;
        shadowStats.triangles += item.mesh->indexCount / 3;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    shadowsDrawn = true;
}

void ScenePainter::beginFrame(const Engine& engine) {
    if (!m_impl) return;
    Impl& s = *m_impl;
    s.begunFrame = engine.time().frameCount();
    s.begunEngine = &engine;
    s.now = engine.time().time();
    s.gather(engine);
    s.renderShadows(engine);
}

// --- Drawing --------------------------------------------------------------------------------

void ScenePainter::Impl::drawSky(const Mat4& viewProjection, const Vec3& eye) {
    const SkyProgram* sky = programs.sky(stars > 0.0f, fog);
    if (sky == nullptr) return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(sky->program.id());
    const Mat4 inverse = glm::inverse(viewProjection);
    glUniformMatrix4fv(sky->inverseViewProjection, 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform3fv(sky->camera, 1, glm::value_ptr(eye));
    glUniform1f(sky->stars, stars);
    glUniform3fv(sky->zenith, 1, glm::value_ptr(zenith));
    glUniform3fv(sky->horizon, 1, glm::value_ptr(horizon));
    glUniform3fv(sky->ground, 1, glm::value_ptr(ground));
    glUniform3fv(sky->fogColor, 1, glm::value_ptr(fogColor));
    glUniform1f(sky->fogDensity, fogDensity);
    glBindVertexArray(emptyVertexArray.get());
    glDrawArrays(GL_TRIANGLES, 0, scene_shaders::kSkyVertexCount);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

void ScenePainter::Impl::setFrameUniforms(const MeshProgram& p, const Mat4& viewProjection, const Vec3& eye) {
    glUseProgram(p.program.id());
    glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(p.cameraPosition, 1, glm::value_ptr(eye));
    glUniform1i(p.mainTex, 0);
    glUniform1i(p.shadowMap, 1);
    glUniform3fv(p.sunDirection, 1, glm::value_ptr(toSun));
    glUniform3fv(p.sunColor, 1, glm::value_ptr(sunColor));
    glUniform3fv(p.ambient, 1, glm::value_ptr(ambient));
    glUniform1f(p.reflection, reflection);
    glUniform3fv(p.skyZenith, 1, glm::value_ptr(zenith));
    glUniform3fv(p.skyHorizon, 1, glm::value_ptr(horizon));
    glUniform3fv(p.skyGround, 1, glm::value_ptr(ground));
    glUniform3fv(p.fogColor, 1, glm::value_ptr(fogColor));
    glUniform1f(p.fogDensity, fogDensity);
    const Mat4 toMap = shadows.worldToMap();
    glUniformMatrix4fv(p.shadowMatrix, 1, GL_FALSE, glm::value_ptr(toMap));
    const float texel = shadows.size() > 0 ? 1.0f / static_cast<float>(shadows.size()) : 0.0f;
    glUniform1f(p.shadowTexel, texel);
    glUniform1f(p.shadowOffset, shadows.boxSize() * texel * 1.5f);
}

MeshVariant ScenePainter::Impl::variantOf(const Item& item) const {
    MeshVariant v;
    v.lit = item.kind == Kind::Standard;
    v.flatNormals = v.lit && !item.mesh->hasNormals;
    v.textured = item.texture != textures.white();
    v.fog = fog;
    // A matte surface has neither highlight nor reflection, so it skips their arithmetic.
    v.specular = v.lit && quality.specular && item.glossiness > 0.0f;
    v.shadowTaps = v.lit && shadowsDrawn && item.receiveShadows ? quality.shadowTaps : 0;
    return v;
}

void ScenePainter::Impl::drawItem(const MeshProgram& p, const Item& item) {
    glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(item.model));
    glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(item.normalMatrix));
    glUniform4fv(p.color, 1, glm::value_ptr(item.color));
    glUniform4fv(p.uvTransform, 1, glm::value_ptr(item.uvTransform));
    glUniform1f(p.glossiness, item.glossiness);
    if (item.twoSided) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        // A front runs clockwise as seen from its side; the view's z-flip converts coordinates, not
        // the picture, so on screen it still runs clockwise. A mirroring placement turns it over.
        glFrontFace(item.mirrored ? GL_CCW : GL_CW);
    }
    glBindVertexArray(item.mesh->vertexArray.get());
    // Arrays the mesh lacks read these constants.
    if (!item.mesh->hasColors) glVertexAttrib4f(3, 1.0f, 1.0f, 1.0f, 1.0f);
    if (!item.mesh->hasNormals) glVertexAttrib3f(1, 0.0f, 1.0f, 0.0f);
    glVertexAttrib2f(2, 0.0f, 0.0f);
    glDrawElements(GL_TRIANGLES, item.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    stats.triangles += item.mesh->indexCount / 3;
}

namespace {

void pushQuad(std::vector<EffectVertex>& out, const EffectVertex& a, const EffectVertex& b, const EffectVertex& c,
              const EffectVertex& d) {
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
    out.push_back(a);
    out.push_back(c);
    out.push_back(d);
}

}  // namespace

void ScenePainter::Impl::drawEffects(const Camera& camera, const Mat4& viewProjection, const Vec3& eye) {
    const Vec3 right = camera.transform().right();
    const Vec3 up = camera.transform().up();
    effectVertices.clear();
    // Trails: a strip across each run of points, its width and alpha following each point's age.
    for (const TrailRenderer* trail : trails) {
        if (!inMask(camera.cullingMask, trail->object().layer())) continue;
        Color tint = trail->color;
        if (!trail->sharedMaterials.empty() && trail->sharedMaterials.front().target != nullptr) {
            tint *= trail->sharedMaterials.front().target->getVector(colorId).value_or(Vec4(1.0f));
        }
        const Vec3 groundUp = trail->transform().up();
        const std::size_t n = trail->pointCount();
        Vec3 previousLeft{0.0f}, previousRight{0.0f};
        Color previousColor{0.0f};
        for (std::size_t i = 0; i < n; ++i) {
            const TrailRenderer::Point& p = trail->point(i);
            const bool joined = i > 0 && !p.startsSegment;
            const bool hasNext = i + 1 < n && !trail->point(i + 1).startsSegment;
            const Vec3 from = joined ? trail->point(i - 1).position : p.position;
            const Vec3 to = hasNext ? trail->point(i + 1).position : p.position;
            Vec3 along = to - from;
            if (glm::length(along) < 1e-5f) along = Vec3(0.0f, 0.0f, 1.0f);
            Vec3 across = trail->alignment == TrailAlignment::Ground ? glm::cross(groundUp, along)
                                                                      : glm::cross(along, eye - p.position);
            const float acrossLength = glm::length(across);
            across = acrossLength > 1e-6f ? across / acrossLength : right;
            const float age = trail->ageFraction(p, now);
            const float halfWidth = 0.5f * glm::mix(trail->startWidth, trail->endWidth, age);
            const Color color(Vec3(tint), tint.a * (1.0f - age));
            const Vec3 left = p.position - across * halfWidth;
            const Vec3 rightEdge = p.position + across * halfWidth;
            if (joined) {
                pushQuad(effectVertices, {previousLeft, {0.0f, 0.5f}, previousColor},
                         {previousRight, {1.0f, 0.5f}, previousColor}, {rightEdge, {1.0f, 0.5f}, color},
                         {left, {0.0f, 0.5f}, color});
            }
            previousLeft = left;
            previousRight = rightEdge;
            previousColor = color;
        }
    }
    const std::size_t trailVertexCount = effectVertices.size();
    // Particles: squares facing the camera.
    for (const ParticleSystem* system : particles) {
        if (!inMask(camera.cullingMask, system->object().layer())) continue;
        for (const ParticleSystem::Particle& p : system->particles()) {
            const float f = ParticleSystem::lifeFraction(p);
            const float half = 0.5f * glm::mix(system->startSize, system->endSize, f);
            const Color color = glm::mix(system->startColor, system->endColor, f);
            const Vec3 r = right * half, u = up * half;
            pushQuad(effectVertices, {p.position - r - u, {0.0f, 0.0f}, color}, {p.position + r - u, {1.0f, 0.0f}, color},
                     {p.position + r + u, {1.0f, 1.0f}, color}, {p.position - r + u, {0.0f, 1.0f}, color});
        }
    }
    if (effectVertices.empty()) return;
    const EffectProgram* effect = programs.effect(fog);
    if (effect == nullptr) return;

    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(effect->program.id());
    glUniformMatrix4fv(effect->viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(effect->camera, 1, glm::value_ptr(eye));
    glUniform1i(effect->texture, 0);
    glUniform3fv(effect->fogColor, 1, glm::value_ptr(fogColor));
    glUniform1f(effect->fogDensity, fogDensity);
    glBindVertexArray(effectVertexArray.get());
    glBindBuffer(GL_ARRAY_BUFFER, effectBuffer.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(effectVertices.size() * sizeof(EffectVertex)),
                 effectVertices.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    if (trailVertexCount > 0) {
        glBindTexture(GL_TEXTURE_2D, textures.white());
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(trailVertexCount));
    }
    if (effectVertices.size() > trailVertexCount) {
        glBindTexture(GL_TEXTURE_2D, textures.softSpot());
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(trailVertexCount),
                     static_cast<GLsizei>(effectVertices.size() - trailVertexCount));
    }
    stats.drawCalls += 2;
    stats.triangles += static_cast<std::int64_t>(effectVertices.size() / 3);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void ScenePainter::draw(const Engine& engine, const Camera& camera) {
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    draw(engine, camera, viewport[2], viewport[3]);
}

void ScenePainter::draw(const Engine& engine, const Camera& camera, int targetWidth, int targetHeight) {
    if (!m_impl) return;
    Impl& s = *m_impl;
    if (s.begunEngine != &engine || s.begunFrame != engine.time().frameCount()) beginFrame(engine);
    s.stats = Stats{};
    const float aspect = static_cast<float>(std::max(targetWidth, 1)) / static_cast<float>(std::max(targetHeight, 1));
    Mat4 projection;
    if (camera.orthographic) {
        const float halfHeight = camera.orthographicSize;
        const float halfWidth = halfHeight * aspect;
        projection = glm::orthoRH_NO(-halfWidth, halfWidth, -halfHeight, halfHeight, camera.nearClipPlane,
                                     camera.farClipPlane);
    } else {
        projection = glm::perspectiveRH_NO(glm::radians(camera.fieldOfView), aspect, camera.nearClipPlane,
                                           camera.farClipPlane);
    }
    projection = Camera::withLensShift(projection, camera.lensShift);
    const Mat4 viewProjection = projection * camera.worldToCameraMatrix();
    const Vec3 eye = camera.transform().position();
    const Frustum view = Frustum::of(viewProjection);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, s.shadows.texture());
    glActiveTexture(GL_TEXTURE0);

    // What this camera sees, each with its shader variant and its distance from the eye.
    s.itemPrograms.assign(s.items.size(), nullptr);
    s.itemDistances.assign(s.items.size(), 0.0f);
    for (std::uint32_t i = 0; i < s.items.size(); ++i) {
        const Impl::Item& item = s.items[i];
        if (!inMask(camera.cullingMask, item.layer) || !view.intersects(item.boundsMin, item.boundsMax)) continue;
        s.itemPrograms[i] = s.programs.mesh(s.variantOf(item));
        s.itemDistances[i] = distanceToBox(eye, item.boundsMin, item.boundsMax);
    }

    // Opaque: grouped by shader variant and texture, to keep state changes few, each group nearest
    // first, so the depth test turns hidden pixels away before they are shaded.
    s.order.clear();
    for (std::uint32_t i = 0; i < s.items.size(); ++i) {
        if (s.items[i].kind != Kind::Transparent && s.itemPrograms[i] != nullptr) s.order.push_back(i);
    }
    std::sort(s.order.begin(), s.order.end(), [&s](std::uint32_t a, std::uint32_t b) {
        const MeshProgram* x = s.itemPrograms[a];
        const MeshProgram* y = s.itemPrograms[b];
        if (x != y) return std::less<const MeshProgram*>()(x, y);
        if (s.items[a].texture != s.items[b].texture) return s.items[a].texture < s.items[b].texture;
        if (s.itemDistances[a] != s.itemDistances[b]) return s.itemDistances[a] < s.itemDistances[b];
        return a < b;
    });
    const MeshProgram* current = nullptr;
    GLuint boundTexture = 0;
    for (std::uint32_t index : s.order) {
        const Impl::Item& item = s.items[index];
        const MeshProgram& wanted = *s.itemPrograms[index];
        if (current != &wanted) {
            current = &wanted;
            s.setFrameUniforms(wanted, viewProjection, eye);
        }
        if (item.texture != boundTexture) {
            glBindTexture(GL_TEXTURE_2D, item.texture);
            boundTexture = item.texture;
        }
        s.drawItem(*current, item);
    }

    if (s.drawSkyPass) s.drawSky(viewProjection, eye);

    // Transparent: far to near, blended over what is there, leaving the depth buffer alone.
    s.order.clear();
    for (std::uint32_t i = 0; i < s.items.size(); ++i) {
        if (s.items[i].kind == Kind::Transparent && s.itemPrograms[i] != nullptr) s.order.push_back(i);
    }
    if (!s.order.empty()) {
        std::sort(s.order.begin(), s.order.end(), [&s, &eye](std::uint32_t a, std::uint32_t b) {
            return glm::distance(s.items[a].centre, eye) > glm::distance(s.items[b].centre, eye);
        });
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        current = nullptr;
        for (std::uint32_t index : s.order) {
            const Impl::Item& item = s.items[index];
            if (current != s.itemPrograms[index]) {
                current = s.itemPrograms[index];
                s.setFrameUniforms(*current, viewProjection, eye);
            }
            glBindTexture(GL_TEXTURE_2D, item.texture);
            s.drawItem(*current, item);
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    s.drawEffects(camera, viewProjection, eye);

    glFrontFace(GL_CCW);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    glUseProgram(0);
}

}  // namespace ds
