#include "platform/render/gl/ScenePainter.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"

namespace ds {

namespace {

constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProjection;
out vec3 vWorld;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    gl_Position = uViewProjection * world;
}
)";

// Flat shading from the screen-space slope of the world position, turned toward the camera, so
// no normals are stored and either winding lights the same.
constexpr const char* kFragmentShader = R"(#version 330 core
in vec3 vWorld;
uniform vec3 uColor;
uniform vec3 uSunDirection;
uniform vec3 uCameraPosition;
out vec4 fragColor;
void main() {
    vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
    if (dot(n, uCameraPosition - vWorld) < 0.0) n = -n;
    float light = 0.4 + 0.6 * max(dot(n, uSunDirection), 0.0);
    fragColor = vec4(uColor * light, 1.0);
}
)";

// Toward the sun, in the game's frame: high, from behind-left of +z.
const Vec3 kSunDirection = glm::normalize(Vec3(-0.4f, 0.85f, -0.35f));

const Vec3 kRoadColor{0.42f, 0.42f, 0.45f};
const Vec3 kStaticColor{0.76f, 0.62f, 0.44f};
const Vec3 kWheelColor{0.12f, 0.12f, 0.13f};
constexpr std::array<Vec3, 6> kBodyColors = {{{0.85f, 0.18f, 0.15f},
                                              {0.15f, 0.40f, 0.85f},
                                              {0.95f, 0.75f, 0.10f},
                                              {0.20f, 0.70f, 0.30f},
                                              {0.70f, 0.25f, 0.75f},
                                              {0.95f, 0.50f, 0.15f}}};

Mat4 placementOf(const Transform& t, bool withScale) {
    Mat4 m = glm::translate(Mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    return withScale ? glm::scale(m, t.lossyScale()) : m;
}

Vec3 colorOf(const Collider& collider) {
    if (dynamic_cast<const MeshCollider*>(&collider) != nullptr) return kRoadColor;
    const RigidBody* body = collider.attachedRigidbody();
    if (body == nullptr) return kStaticColor;
    if (dynamic_cast<const SphereCollider*>(&collider) != nullptr) return kWheelColor;
    // One colour per car, steady from frame to frame.
    return kBodyColors[body->object().creationOrder() % kBodyColors.size()];
}

}  // namespace

ScenePainter::GpuMesh ScenePainter::upload(const std::vector<Vec3>& positions,
                                           const std::vector<std::uint32_t>& indices) {
    GpuMesh mesh;
    mesh.vertexArray = GlVertexArray(gl::genVertexArray());
    mesh.vertices = GlBuffer(gl::genBuffer());
    mesh.indices = GlBuffer(gl::genBuffer());
    mesh.indexCount = static_cast<GLsizei>(indices.size());
    glBindVertexArray(mesh.vertexArray.get());
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(positions.size() * sizeof(Vec3)), positions.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices.get());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
    glBindVertexArray(0);
    return mesh;
}

Result<ScenePainter> ScenePainter::create() {
    auto program = GlProgram::build("scene shader", kVertexShader, kFragmentShader);
    if (!program.ok()) return program.error();
    ScenePainter painter;
    painter.m_program = std::move(program.value());
    const GLuint id = painter.m_program.id();
    painter.m_modelLocation = glGetUniformLocation(id, "uModel");
    painter.m_viewProjectionLocation = glGetUniformLocation(id, "uViewProjection");
    painter.m_colorLocation = glGetUniformLocation(id, "uColor");
    painter.m_sunLocation = glGetUniformLocation(id, "uSunDirection");
    painter.m_cameraLocation = glGetUniformLocation(id, "uCameraPosition");

    std::vector<Vec3> corners;
    for (int i = 0; i < 8; ++i) {
        corners.emplace_back((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
    }
    const std::vector<std::uint32_t> boxIndices = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                                   2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    painter.m_box = upload(corners, boxIndices);

    constexpr int kRings = 8, kSegments = 12;
    std::vector<Vec3> sphere;
    std::vector<std::uint32_t> sphereIndices;
    for (int r = 0; r <= kRings; ++r) {
        const float polar = glm::pi<float>() * static_cast<float>(r) / kRings;
        for (int s = 0; s <= kSegments; ++s) {
            const float azimuth = glm::two_pi<float>() * static_cast<float>(s) / kSegments;
            sphere.emplace_back(std::sin(polar) * std::cos(azimuth), std::cos(polar), std::sin(polar) * std::sin(azimuth));
        }
    }
    for (int r = 0; r < kRings; ++r) {
        for (int s = 0; s < kSegments; ++s) {
            const auto a = static_cast<std::uint32_t>(r * (kSegments + 1) + s);
            const auto b = a + kSegments + 1;
            sphereIndices.insert(sphereIndices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
    painter.m_sphere = upload(sphere, sphereIndices);
    return painter;
}

const ScenePainter::GpuMesh* ScenePainter::meshFor(const std::shared_ptr<const TriangleMesh>& mesh) {
    if (!mesh || mesh->indices.empty() || mesh->indices.size() % 3 != 0) return nullptr;
    auto found = m_meshes.find(mesh.get());
    if (found != m_meshes.end() && found->second.source.lock() == mesh) return &found->second.gpu;
    // Out-of-range indices would read past the buffer: such a mesh is not drawn (physics refuses it too).
    const auto count = static_cast<std::uint32_t>(mesh->positions.size());
    if (std::any_of(mesh->indices.begin(), mesh->indices.end(), [count](std::uint32_t i) { return i >= count; })) {
        return nullptr;
    }
    CachedMesh& slot = m_meshes[mesh.get()];
    slot.source = mesh;
    slot.gpu = upload(mesh->positions, mesh->indices);
    return &slot.gpu;
}

void ScenePainter::drawMesh(const GpuMesh& mesh, const Mat4& model, const Vec3& color) const {
    glUniformMatrix4fv(m_modelLocation, 1, GL_FALSE, glm::value_ptr(model));
    glUniform3fv(m_colorLocation, 1, glm::value_ptr(color));
    glBindVertexArray(mesh.vertexArray.get());
    glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
}

void ScenePainter::draw(const Engine& engine, const Camera& camera) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(m_program.id());
    const Mat4 viewProjection = camera.projectionMatrix() * camera.worldToCameraMatrix();
    glUniformMatrix4fv(m_viewProjectionLocation, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(m_sunLocation, 1, glm::value_ptr(kSunDirection));
    const Vec3 eye = camera.transform().position();
    glUniform3fv(m_cameraLocation, 1, glm::value_ptr(eye));

    const auto mask = static_cast<std::uint32_t>(camera.cullingMask);
    for (const Collider* collider : engine.findObjectsOfType<Collider>()) {
        if (collider->isTrigger) continue;
        const SceneObject& object = collider->object();
        if ((mask & (1u << static_cast<unsigned>(object.layer()))) == 0) continue;
        const Transform& t = object.transform();
        const Vec3 color = colorOf(*collider);
        if (const auto* box = dynamic_cast<const BoxCollider*>(collider)) {
            const Mat4 model = glm::scale(glm::translate(placementOf(t, true), box->center), box->size);
            drawMesh(m_box, model, color);
        } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(collider)) {
            const Vec3 scale = t.lossyScale();
            const float largest = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
            const Mat4 model = glm::scale(glm::translate(placementOf(t, false), sphere->center * scale),
                                          Vec3(sphere->radius * largest));
            drawMesh(m_sphere, model, color);
        } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(collider)) {
            // An ellipsoid of the capsule's extent reads well enough at debug-draw quality.
            Vec3 extent(capsule->radius);
            const int axis = std::clamp(capsule->direction, 0, 2);
            extent[axis] = std::max(capsule->radius, capsule->height * 0.5f);
            const Mat4 model = glm::scale(glm::translate(placementOf(t, true), capsule->center), extent);
            drawMesh(m_sphere, model, color);
        } else if (const auto* meshCollider = dynamic_cast<const MeshCollider*>(collider)) {
            if (const GpuMesh* gpu = meshFor(meshCollider->sharedMesh)) drawMesh(*gpu, placementOf(t, true), color);
        }
    }
    glBindVertexArray(0);
}

}  // namespace ds
