/*
 * Builds a small stage from procedural geometry and lights it. The dressing function hangs floor,
 * backdrop and light under one parent object, and takes meshes and the floor texture from the
 * engine's assets by name, making them only when the lookup fails. Those names therefore tie the
 * builders to the lookups. Ambient light and fog are set on the scene's shared settings, so they
 * affect everything in it.
 */
#include "scenes/art/Showroom.h"

#include <cmath>

#include "platform/core/Scene.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/RenderSettings.h"
#include "scenes/art/ArtLibrary.h"
#include "scenes/art/MeshKit.h"

namespace scenes::art {

namespace {

// The floor has 48 straight sides, yet even their midpoints lie about 14.47 m out, still beyond
// the backdrop.
constexpr float kFloorRadius = 14.5f;     // m, under the backdrop's foot, so no gap shows between them
constexpr float kBackdropRadius = 14.0f;  // m
constexpr float kBackdropHeight = 14.0f;  // m
constexpr float kTurntable = 3.2f;        // m, radius of the lit circle under the car

const ds::Texture2D& floorTexture(ds::Engine& engine) {
    const std::string name = "Showroom_FloorTex";
    if (const ds::Texture2D* found = ds::renderAssets(engine).findTexture(name)) return *found;
    constexpr int kSize = 256;
    return ds::renderAssets(engine).addTexture(ds::Texture2D(name, kSize, kSize, [] {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kSize * kSize * 4));
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const float u = (static_cast<float>(x) + 0.5f) / kSize, v = (static_cast<float>(y) + 0.5f) / kSize;
                // Treats the texture as spanning the floor's full diameter, 29 m, so the turntable
                // keeps its size in metres if the floor radius changes.
                const float r = std::hypot(u - 0.5f, v - 0.5f) * 2.0f * kFloorRadius;  // m from the centre
                // Sixteen tiles of 16 texels each. The first texel's centre lies at 0.031 of a
                // tile and the next at 0.094, so the 0.04 limit makes joints exactly one texel
                // wide.
                const bool joint = std::fmod(u * 16.0f, 1.0f) < 0.04f || std::fmod(v * 16.0f, 1.0f) < 0.04f;
                float shade = joint ? 0.10f : 0.22f;
                // Order matters: the turntable paints over the joints, and the bright ring then
                // paints over both, 0.08 m to either side of the turntable's edge.
                if (r < kTurntable) shade = 0.34f;
                if (std::abs(r - kTurntable) < 0.08f) shade = 0.85f;
                const std::size_t i = static_cast<std::size_t>((y * kSize + x) * 4);
                const auto level = static_cast<std::uint8_t>(shade * 255.0f);
                rgba[i] = level;
                rgba[i + 1] = level;
                // Blue is lifted by about 8% for a cool grey. The cap keeps the conversion to a
                // byte in range for shades above 0.92, which the present ones do not reach.
                rgba[i + 2] = static_cast<std::uint8_t>(std::min(255.0f, shade * 275.0f));
                rgba[i + 3] = 255;
            }
        }
        return rgba;
    }));
}

}  // namespace

ds::Mesh showroomFloor() {
    // A flat disc whose top lies at y = 0, where the car's wheels stand.
    ds::Mesh m = mesh::frustum(kFloorRadius, kFloorRadius, 0.2f, 48, ds::Color{1.0f}, kWholeTexture, false, true);
    ds::Mesh placed;
    placed.append(m, mesh::placement({0.0f, -0.2f, 0.0f}));
    // dressShowroom looks the mesh up under this name, so the two must change together.
    placed.name = "ShowroomFloor";
    return placed;
}

ds::Mesh showroomBackdrop() {
    ds::Mesh m;
    m.name = "ShowroomBackdrop";
    constexpr int kSides = 40;
    for (int s = 0; s < kSides; ++s) {
        const float a0 = 6.2831853f * static_cast<float>(s) / kSides, a1 = 6.2831853f * static_cast<float>(s + 1) / kSides;
        const ds::Vec3 p0{std::cos(a0) * kBackdropRadius, 0.0f, std::sin(a0) * kBackdropRadius};
        const ds::Vec3 p1{std::cos(a1) * kBackdropRadius, 0.0f, std::sin(a1) * kBackdropRadius};
        const ds::Vec3 up{0.0f, kBackdropHeight, 0.0f};
        // Points from the middle of the facet's foot to the axis, which turns the front of the
        // wall towards the stage.
        const ds::Vec3 inward = -0.5f * (p0 + p1);
        // Darker at the foot, fading up into the light.
        mesh::quad(m, {p0, p1, p1 + up, p0 + up}, inward, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0.16f, 0.17f, 0.20f, 1.0f});
        // Relies on quad() adding its vertices in corner order, which makes the last two the upper
        // corners.
        m.colors[m.colors.size() - 1] = m.colors[m.colors.size() - 2] = {0.42f, 0.45f, 0.52f, 1.0f};
    }
    return m;
}

void dressShowroom(ds::Scene& scene) {
    ds::Engine& engine = scene.engine();
    ds::SceneObject& stage = scene.createObject("Showroom");
    // A later call with the same engine reuses the mesh, while the scene objects are created
    // afresh each time.
    const auto floorMesh = ds::renderAssets(engine).findMesh("ShowroomFloor") ? ds::renderAssets(engine).findMesh("ShowroomFloor")
                                                                        : ds::renderAssets(engine).addMesh(showroomFloor());
    const auto backdropMesh = ds::renderAssets(engine).findMesh("ShowroomBackdrop") ? ds::renderAssets(engine).findMesh("ShowroomBackdrop")
                                                                              : ds::renderAssets(engine).addMesh(showroomBackdrop());
    ds::SceneObject& floor = scene.createObject("Floor", &stage);
    auto& floorRenderer = floor.addComponent<ds::MeshRenderer>();
    floorRenderer.mesh.target = floorMesh;
    floorRenderer.castShadows = false;
    floorRenderer.sharedMaterials = {ds::MaterialRef{&namedMaterial(engine, "Showroom_Floor", "Standard", ds::Color{1.0f}, &floorTexture(engine), 0.7f)}};
    ds::SceneObject& backdrop = scene.createObject("Backdrop", &stage);
    auto& backdropRenderer = backdrop.addComponent<ds::MeshRenderer>();
    backdropRenderer.mesh.target = backdropMesh;
    // A wall 14 m high under a light falling at 55 degrees could throw a shadow nearly 10 m in,
    // across much of the stage.
    backdropRenderer.castShadows = false;
    backdropRenderer.receiveShadows = false;
    // Unlit, so the sun does not shade the facets differently and break up the painted gradient.
    backdropRenderer.sharedMaterials = {ds::MaterialRef{&namedMaterial(engine, "Showroom_Backdrop", "Unlit", ds::Color{1.0f})}};

    // A high key light from the cameras' side (they look along +z from z < 0), soft fill round it.
    ds::SceneObject& sunObject = scene.createObject("ShowroomLight", &stage);
    // Tilted 55 degrees down and turned 25 degrees aside, so shadows fall away from the cameras
    // and slightly to one side.
    sunObject.transform().setRotation(ds::quatFromEulerDegrees({55.0f, 25.0f, 0.0f}));
    auto& sun = sunObject.addComponent<ds::Light>();
    sun.lightType = ds::LightType::Directional;
    sun.color = {1.0f, 0.97f, 0.92f, 1.0f};
    sun.intensity = 1.1f;
    sun.shadows = true;
    ds::RenderSettings& settings = scene.service<ds::RenderSettings>();
    settings.ambientLight = {0.78f, 0.82f, 0.92f, 1.0f};
    settings.ambientIntensity = 0.9f;
    settings.fog = false;
}

}  // namespace scenes::art
