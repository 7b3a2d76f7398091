/*
 * Collects what the frame will show and draws the sun's shadow map before any camera uses it.
 * beginFrame calls gather, which walks the live components, turns meshes and collider shapes into
 * items, and keeps pointers to trails and particle systems. readEnvironment then settles sun, fog
 * and sky from the light found on that walk. renderShadows comes last because it needs both the
 * items and the sun. The results stay in the shared Impl state.
 */
#include "platform/render/gl/ScenePainter.h"

#include <algorithm>
#include <array>
#include <string>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/gl/Frustum.h"
#include "platform/render/gl/ScenePainterImpl.h"

namespace ds {

using namespace scene_painting;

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

// Bodies pick from the palette by group number, wrapping past its end: group 7 gives 7 % 6 = 1,
// the second colour. The other roles have one fixed colour each.
Vec3 shapeColor(const DebugShape& shape) {
    switch (shape.role) {
    case DebugShape::Role::Surface: return kRoadColor;
    case DebugShape::Role::Scenery: return kStaticColor;
    case DebugShape::Role::Wheel: return kWheelColor;
    case DebugShape::Role::Body: break;
    }
    // One colour per car, steady from frame to frame.
    return kBodyColors[shape.group % kBodyColors.size()];
}

// The matrices apply right to left: scale in the object's own axes, then rotation, then
// translation.
Mat4 placementOf(const Transform& t, bool withScale) {
    Mat4 m = glm::translate(Mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    return withScale ? glm::scale(m, t.lossyScale()) : m;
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
    // Taking absolute values of the matrix sums the reach of each local axis, so the box holds all
    // eight corners under rotation or mirroring. Half sizes (2, 1, 1) turned 45 degrees about y
    // reach 0.707 * 2 + 0.707 * 1 = 2.12 along world x.
    for (int axis = 0; axis < 3; ++axis) {
        extent[axis] = std::abs(model[0][axis]) * half.x + std::abs(model[1][axis]) * half.y +
                       std::abs(model[2][axis]) * half.z;
    }
    return {centre - extent, centre + extent};
}

// Names must match exactly; a null material or any other shader name falls back to Standard.
Kind kindOf(const Material* material) {
    if (material == nullptr) return Kind::Standard;
    const std::string& shader = material->shaderName();
    if (shader == "Unlit") return Kind::Unlit;
    if (shader == "Transparent") return Kind::Transparent;
    return Kind::Standard;
}

}  // namespace

void ScenePainter::Impl::addMesh(MeshRenderer& renderer) {
    const GpuMesh* gpu = meshes.find(renderer.mesh.target);
    if (gpu == nullptr) return;
    // The renderer's own material wins over the shared ones, and of those only the first is used,
    // for the whole mesh. The result may be null, which leaves the item's default colour and the
    // white texture.
    const Material* material = renderer.hasOwnMaterial() ? &renderer.material()
                               : renderer.sharedMaterials.empty() ? nullptr
                                                                  : renderer.sharedMaterials.front().target;
    Item& item = items.emplace_back();
    item.mesh = gpu;
    item.materialKey = material;
    const Transform& t = renderer.transform();
    item.model = placementOf(t, true);
    const glm::mat3 linear(item.model);
    // The inverse transpose keeps normals perpendicular to their surface under uneven scale: a
    // scale of (2, 1, 1) shrinks a normal's x by half instead of doubling it.
    item.normalMatrix = glm::inverseTranspose(linear);
    // An odd number of negative scale axes reverses triangle winding. Scale (-1, 1, 1) has
    // determinant -1 and counts as mirrored; (-1, -1, 1) has +1 and does not.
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

void ScenePainter::Impl::addDebugShape(const DebugShape& shape) {
    if (shape.object == nullptr) return;
    const SceneObject& object = *shape.object;
    // Shapes stand in for art: what has a mesh of its own shows as that.
    if (object.getComponentInParent<MeshRenderer>() != nullptr) return;
    Mat4 model;
    const GpuMesh* gpu = nullptr;
    // Dimensions go into the model matrix, so one shared box and one shared sphere serve shapes of
    // any size. Mesh shapes use their pose alone.
    switch (shape.kind) {
    case DebugShape::Kind::Box:
        model = glm::scale(shape.pose, shape.size);
        gpu = &box;
        break;
    case DebugShape::Kind::Sphere:
        model = glm::scale(shape.pose, Vec3(shape.radius));
        gpu = &sphere;
        break;
    case DebugShape::Kind::Capsule: {
        // An ellipsoid of the capsule's extent reads well enough at stand-in quality.
        Vec3 extent(shape.radius);
        const int axis = std::clamp(shape.axis, 0, 2);
        // Radius 0.5 and height 2 give 1.0 along the axis and 0.5 across. A height below twice the
        // radius falls back to the radius, leaving a plain sphere.
        extent[axis] = std::max(shape.radius, shape.height * 0.5f);
        model = glm::scale(shape.pose, extent);
        gpu = &sphere;
        break;
    }
    case DebugShape::Kind::Mesh:
        model = shape.pose;
        gpu = meshes.find(shape.owner, shape.positions, shape.indices);
        break;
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
    item.color = Vec4(shapeColor(shape), 1.0f);
    item.texture = textures.white();
    item.twoSided = true;
}

void ScenePainter::Impl::gather(const Engine& engine) {
    // These lists hold raw pointers into the scene and the mesh cache, so they are rebuilt each
    // time instead of being carried over. Clearing keeps their capacity.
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
                // A strip needs two points to have any length.
                if (trail->pointCount() >= 2) trails.push_back(trail);
            } else if (const auto* system = dynamic_cast<const ParticleSystem*>(c)) {
                if (system->particleCount() > 0) particles.push_back(system);
            } else if (const auto* light = dynamic_cast<const Light*>(c)) {
                // The first live directional light in object order becomes the sun; later ones are
                // ignored.
                if (sun == nullptr && light->lightType == LightType::Directional) sun = light;
            }
        }
    }
    debugShapes.clear();
    const DebugShapeSource* source = engine.services().find<DebugShapeSource>();
    if (source != nullptr && drawColliders) {
        source->collect(engine, debugShapes);
        for (const DebugShape& shape : debugShapes) addDebugShape(shape);
    }
    // Waits until the walk is over, since the sun may sit on the last object visited.
    readEnvironment(engine, sun);
}

void ScenePainter::Impl::readEnvironment(const Engine& engine, const Light* sun) {
    if (sun != nullptr) {
        // A directional light shines along its object's +z.
        toSun = -glm::normalize(sun->transform().forward());
        // A negative intensity counts as zero, so the sun cannot subtract light.
        sunColor = Vec3(sun->color) * std::max(sun->intensity, 0.0f);
        sunShadows = sun->shadows;
    } else {
        // Each field is set again here because the values persist between frames; a sun that has
        // been removed would otherwise go on shining.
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
        // Absent colours are derived from the zenith. A grey zenith of 0.5 gives a horizon of 0.5
        // * 0.55 + 0.45 = 0.725 and a ground of 0.5 * 0.45 = 0.225.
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
    // Reset ahead of the early returns, so a frame that reuses or skips the map reports no shadow
    // draws.
    shadowStats = Stats{};
    const Camera* main = Camera::main(engine);
    // A sun at or below the horizon draws no map. Clearing shadowsDrawn also forces a fresh map
    // once the conditions hold again.
    if (!shadows.ready() || !sunShadows || main == nullptr || toSun.y <= 0.0f) {
        shadowsDrawn = false;
        return;
    }
    // A map drawn a frame or so ago serves as it is (its own placement goes with it), when the
    // quality draws it every few frames.
    const std::uint64_t frame = engine.time().frameCount();
    const auto interval = static_cast<std::uint64_t>(std::max(1, quality.shadowInterval));
    // With an interval of 3 and a map drawn in frame 10, frames 11 and 12 reuse it and 13 redraws.
    // Testing frame > shadowFrame first keeps the unsigned subtraction from wrapping if the
    // counter has gone back, and another engine always gets its own map.
    if (shadowsDrawn && shadowEngine == &engine && frame > shadowFrame && frame - shadowFrame < interval) return;
    shadowsDrawn = false;
    shadowFrame = frame;
    shadowEngine = &engine;
    shadows.fit(main->transform().position(), main->transform().forward(), toSun);
    // The caller may be rendering into a framebuffer of its own, so both bindings and the viewport
    // are saved here and put back after the pass.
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
    // Pushes stored depths slightly away from the light, more on steep slopes, so lit surfaces do
    // not shadow themselves in stripes.
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(programs.shadow().id());
    const Mat4& light = shadows.lightViewProjection();
    // The sun's box is the whole of what can cast into the map.
    const Frustum sunBox = Frustum::of(light);
    for (const Item& item : items) {
        if (!item.castShadows || item.kind == Kind::Transparent) continue;
        if (!sunBox.intersects(item.boundsMin, item.boundsMax)) continue;
        // Combined once per item here, instead of once per vertex in the shader.
        const Mat4 lightModel = light * item.model;
        glUniformMatrix4fv(programs.shadowLightModel(), 1, GL_FALSE, glm::value_ptr(lightModel));
        glBindVertexArray(item.mesh->vertexArray.get());
        glDrawElements(GL_TRIANGLES, item.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
        ++shadowStats.drawCalls;
        shadowStats.triangles += item.mesh->indexCount / 3;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Unbinding the vertex array keeps later element buffer bindings from being recorded into the
    // last mesh.
    glBindVertexArray(0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    shadowsDrawn = true;
}

// Call once per frame before the cameras draw. The engine and frame number are recorded with the
// gathered state, and now is the time against which drawEffects ages trail points. Without an Impl
// it does nothing.
void ScenePainter::beginFrame(const Engine& engine) {
    if (!m_impl) return;
    Impl& s = *m_impl;
    s.begunFrame = engine.time().frameCount();
    s.begunEngine = &engine;
    s.now = engine.time().time();
    s.gather(engine);
    s.renderShadows(engine);
}

}  // namespace ds
