#include "scenes/art/ArtLibrary.h"

#include "platform/core/Engine.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "platform/render/RenderAssets.h"
#include "platform/render/Shader.h"
#include "scenes/art/Noise.h"

namespace scenes::art {

namespace {

using Painter = std::function<ds::Color(float u, float v)>;

constexpr std::array<const char*, 3> kMapNames = {"Forest", "Desert", "Snow"};

std::uint8_t byte(float value) { return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

/// A texture painted texel by texel at texel centres (u, v in 0..1, v = 0 the bottom row), made
/// once and painted when first drawn: a name already in the library keeps its pixels.
const ds::Texture2D& painted(ds::Engine& engine, const std::string& name, int width, int height, const Painter& paint) {
    if (const ds::Texture2D* found = ds::renderAssets(engine).findTexture(name)) return *found;
    return ds::renderAssets(engine).addTexture(ds::Texture2D(name, width, height, [width, height, paint] {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * height * 4));
        std::size_t i = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const ds::Color c = paint((static_cast<float>(x) + 0.5f) / static_cast<float>(width),
                                          (static_cast<float>(y) + 0.5f) / static_cast<float>(height));
                rgba[i++] = byte(c.r);
                rgba[i++] = byte(c.g);
                rgba[i++] = byte(c.b);
                rgba[i++] = byte(c.a);
            }
        }
        return rgba;
    }));
}

ds::Color mix(const ds::Color& a, const ds::Color& b, float t) { return glm::mix(a, b, std::clamp(t, 0.0f, 1.0f)); }
/// Tileable fbm over the texture with `cells` lattice cells across.
float tiled(float u, float v, int cells, std::uint32_t seed, int octaves = 4) {
    return noise::fbm(u * static_cast<float>(cells), v * static_cast<float>(cells), seed, octaves, cells);
}

ds::Color ground(int look, float u, float v) {
    const float n = tiled(u, v, 8, 11u + static_cast<std::uint32_t>(look));
    const float fine = noise::unit(static_cast<std::int32_t>(u * 256.0f), static_cast<std::int32_t>(v * 256.0f), 7u);
    switch (look) {
        case 1:  // sand with wind ripples
        {
            const float ripple = 0.5f + 0.5f * std::sin((v * 24.0f + n * 3.0f) * 6.2831853f);
            return mix({0.80f, 0.66f, 0.44f, 1}, {0.90f, 0.78f, 0.55f, 1}, 0.6f * n + 0.25f * ripple + 0.15f * fine);
        }
        case 2:  // snow: bright, faint blue hollows
            return mix({0.80f, 0.86f, 0.95f, 1}, {0.97f, 0.98f, 1.0f, 1}, 0.7f * n + 0.3f * fine);
        default:  // grass with darker patches and lighter blades
            return mix(mix({0.20f, 0.36f, 0.14f, 1}, {0.34f, 0.50f, 0.20f, 1}, n), {0.46f, 0.60f, 0.26f, 1},
                       fine > 0.82f ? 0.6f : 0.0f);
    }
}

ds::Color road(int look, float u, float v) {
    const float grain = noise::unit(static_cast<std::int32_t>(u * 128.0f), static_cast<std::int32_t>(v * 256.0f), 3u);
    const float patch = tiled(u, v, 4, 5u);
    ds::Color base = mix({0.16f, 0.16f, 0.17f, 1}, {0.30f, 0.30f, 0.31f, 1}, 0.55f * patch + 0.45f * grain);
    if (look == 1) base = mix(base, {0.62f, 0.52f, 0.38f, 1}, noise::smooth(0.6f, 0.9f, tiled(u, v, 8, 9u)) * 0.6f);
    if (look == 2) base = mix(base, {0.85f, 0.88f, 0.94f, 1}, noise::smooth(0.55f, 0.85f, tiled(u, v, 8, 13u)) * 0.7f);
    // Edge lines near both sides; a dashed centre line, half of each repeat painted.
    const float edge = std::min(u, 1.0f - u);
    const bool edgeLine = edge > 0.035f && edge < 0.06f;
    const bool dash = std::abs(u - 0.5f) < 0.012f && std::fmod(v * 2.0f, 1.0f) < 0.5f;
    if (edgeLine || dash) return mix(base, look == 1 ? ds::Color{0.95f, 0.80f, 0.25f, 1} : ds::Color{0.92f, 0.92f, 0.90f, 1}, 0.9f);
    return base;
}

ds::Color kerb(int look, float /*u*/, float v) {
    const ds::Color stripe = look == 2 ? ds::Color{0.15f, 0.35f, 0.85f, 1} : ds::Color{0.80f, 0.10f, 0.08f, 1};
    return std::fmod(v * 2.0f, 1.0f) < 0.5f ? stripe : ds::Color{0.93f, 0.93f, 0.93f, 1};
}

ds::Color wall(int look, float u, float v) {
    const float n = tiled(u, v, 8, 21u + static_cast<std::uint32_t>(look));
    switch (look) {
        case 1: {  // sandstone blocks
            const float row = std::floor(v * 4.0f);
            const float shifted = u * 4.0f + (std::fmod(row, 2.0f) == 0.0f ? 0.0f : 0.5f);
            const bool joint = std::fmod(v * 4.0f, 1.0f) < 0.06f || std::fmod(shifted, 1.0f) < 0.04f;
            return joint ? ds::Color{0.45f, 0.34f, 0.22f, 1} : mix({0.72f, 0.56f, 0.36f, 1}, {0.84f, 0.68f, 0.46f, 1}, n);
        }
        case 2:  // painted barrier, blue and white bands
            return mix(std::fmod(u * 4.0f, 1.0f) < 0.5f ? ds::Color{0.18f, 0.36f, 0.78f, 1} : ds::Color{0.92f, 0.94f, 0.97f, 1},
                       {1, 1, 1, 1}, v > 0.85f ? 0.5f : 0.0f);
        default: {  // concrete with moss at the foot
            const ds::Color concrete = mix({0.52f, 0.52f, 0.50f, 1}, {0.68f, 0.68f, 0.66f, 1}, n);
            return mix(concrete, {0.26f, 0.38f, 0.16f, 1}, noise::smooth(0.35f, 0.0f, v) * noise::smooth(0.35f, 0.7f, n));
        }
    }
}

/// One atlas holds bark, leaves, rock and the map's extra surface, each in its own quadrant.
ds::Color atlas(int look, float u, float v) {
    const bool right = u >= 0.5f, top = v >= 0.5f;
    const float lu = std::fmod(u * 2.0f, 1.0f), lv = std::fmod(v * 2.0f, 1.0f);
    const float n = tiled(lu, lv, 8, 31u + static_cast<std::uint32_t>(right) * 2u + static_cast<std::uint32_t>(top));
    if (!right && !top) {  // bark: vertical furrows
        const float furrow = 0.5f + 0.5f * std::sin((lu * 10.0f + n * 1.5f) * 6.2831853f);
        return mix({0.22f, 0.14f, 0.08f, 1}, {0.42f, 0.29f, 0.17f, 1}, 0.6f * furrow + 0.4f * n);
    }
    if (right && !top) {  // leaves: mottled clumps
        const float clumps = tiled(lu, lv, 16, 41u, 3);
        const ds::Color leaf = look == 2 ? ds::Color{0.16f, 0.30f, 0.20f, 1} : ds::Color{0.20f, 0.44f, 0.14f, 1};
        return mix(leaf * 0.6f, leaf * 1.35f, 0.5f * n + 0.5f * clumps);
    }
    if (!right && top) {  // rock
        const ds::Color rock = look == 1 ? ds::Color{0.62f, 0.42f, 0.28f, 1} : ds::Color{0.46f, 0.45f, 0.43f, 1};
        const float cracks = noise::smooth(0.48f, 0.50f, std::abs(tiled(lu, lv, 6, 51u, 3) - 0.5f) + 0.45f);
        return mix(rock * 0.65f, rock * 1.25f, n) * (0.75f + 0.25f * cracks);
    }
    switch (look) {
        case 1: {  // cactus skin: ribs round it with pale spines
            const float rib = 0.5f + 0.5f * std::cos(lu * 16.0f * 6.2831853f);
            const bool spine = noise::unit(static_cast<std::int32_t>(lu * 64.0f), static_cast<std::int32_t>(lv * 64.0f), 61u) > 0.93f;
            return spine ? ds::Color{0.90f, 0.88f, 0.70f, 1} : mix({0.16f, 0.36f, 0.16f, 1}, {0.30f, 0.56f, 0.26f, 1}, 0.7f * rib + 0.3f * n);
        }
        case 2:  // snow on branches and banks
            return mix({0.82f, 0.87f, 0.95f, 1}, {0.98f, 0.99f, 1.0f, 1}, n);
        default:  // conifer needles
            return mix({0.08f, 0.22f, 0.10f, 1}, {0.18f, 0.38f, 0.18f, 1}, 0.5f * n + 0.5f * tiled(lu, lv, 32, 71u, 2));
    }
}

ds::Color checker(float u, float v) {
    const bool odd = (static_cast<int>(u * 8.0f) + static_cast<int>(v * 8.0f)) % 2 == 1;
    return odd ? ds::Color{0.08f, 0.08f, 0.08f, 1} : ds::Color{0.95f, 0.95f, 0.95f, 1};
}

ds::Color hazard(float u, float v) {
    const bool band = std::fmod(u + v, 0.5f) < 0.25f;
    const bool rim = u < 0.06f || u > 0.94f || v < 0.06f || v > 0.94f;
    if (rim) return {0.20f, 0.20f, 0.22f, 1};
    return band ? ds::Color{0.95f, 0.70f, 0.08f, 1} : ds::Color{0.12f, 0.12f, 0.12f, 1};
}

ds::Color bullseye(float u, float v) {
    const float r = glm::length(ds::Vec2{u - 0.5f, v - 0.5f});
    return std::fmod(r * 8.0f, 1.0f) < 0.5f ? ds::Color{0.90f, 0.12f, 0.10f, 1} : ds::Color{0.96f, 0.96f, 0.96f, 1};
}

/// Chevrons pointing to +v (along the course), bright on a darker ground; the material scrolls them.
ds::Color arrows(float u, float v) {
    const float chevron = std::fmod(v * 2.0f - std::abs(u - 0.5f) * 1.2f + 4.0f, 1.0f);
    const float edge = std::min(u, 1.0f - u);
    if (edge < 0.06f) return {0.10f, 0.60f, 0.95f, 1};
    return chevron < 0.35f ? ds::Color{1.0f, 0.95f, 0.40f, 1} : ds::Color{0.05f, 0.45f, 0.85f, 1};
}

ds::Color body(int item, float u, float v) {
    // u runs along the car (0 tail, 1 nose), v round its section (0.5 the roof line).
    switch (item) {
        case 0: {  // twin racing stripes over the top, white on the paint
            const float d = std::abs(v - 0.5f);
            return (d > 0.025f && d < 0.075f) ? ds::Color{0.96f, 0.96f, 0.96f, 1} : ds::Color{0.80f, 0.10f, 0.12f, 1};
        }
        case 1: {  // flames licking back from the nose
            const float tongue = 0.55f + 0.25f * std::sin(v * 40.0f) + 0.1f * noise::fbm(u * 8.0f, v * 8.0f, 81u, 3);
            if (u > tongue) return mix({0.98f, 0.75f, 0.10f, 1}, {0.90f, 0.20f, 0.05f, 1}, (1.0f - u) * 3.0f);
            return {0.08f, 0.08f, 0.10f, 1};
        }
        case 2: {  // camouflage blots
            const float n = noise::fbm(u * 6.0f, v * 6.0f, 91u, 3);
            if (n < 0.40f) return {0.20f, 0.24f, 0.14f, 1};
            if (n < 0.55f) return {0.42f, 0.40f, 0.26f, 1};
            if (n < 0.68f) return {0.30f, 0.34f, 0.20f, 1};
            return {0.56f, 0.52f, 0.36f, 1};
        }
        default: {  // carbon weave
            const int x = static_cast<int>(u * 64.0f), y = static_cast<int>(v * 64.0f);
            const bool over = ((x / 2) + (y / 2)) % 2 == 0;
            const float shade = over ? 0.16f + 0.05f * static_cast<float>(x % 2) : 0.10f + 0.05f * static_cast<float>(y % 2);
            return {shade, shade, shade * 1.1f, 1};
        }
    }
}

}  // namespace

int mapLook(int mapIndex) { return mapIndex >= 0 && mapIndex < 3 ? mapIndex : 0; }

ds::Material& namedMaterial(ds::Engine& engine, const std::string& name, const char* shader, const ds::Color& color,
                            const ds::Texture2D* texture, float glossiness) {
    if (ds::Material* found = ds::renderAssets(engine).findMaterial(name)) return *found;
    ds::Material made(name, shader);
    made.setVector(ds::Shader::propertyToID("_Color"), color);
    if (texture != nullptr) made.setTexture("_MainTex", texture);
    made.setFloat("_Glossiness", glossiness);
    return ds::renderAssets(engine).addMaterial(std::move(made));
}

namespace {
// The three maps' materials of one engine, found in its service slots.
struct MadeMapMaterials {
    std::array<MapMaterials, 3> maps{};
};
}  // namespace

const MapMaterials& mapMaterials(ds::Engine& engine, int mapIndex) {
    const int look = mapLook(mapIndex);
    MapMaterials& m = engine.services().findOrMake<MadeMapMaterials>().maps[static_cast<std::size_t>(look)];
    if (m.ground != nullptr) return m;
    const std::string map = kMapNames[static_cast<std::size_t>(look)];
    const auto withLook = [look](ds::Color (*paint)(int, float, float)) {
        return [look, paint](float u, float v) { return paint(look, u, v); };
    };
    const ds::Color white{1.0f};
    m.ground = &namedMaterial(engine, map + "_Ground", "Standard", white, &painted(engine, map + "_GroundTex", 256, 256, withLook(ground)), 0.05f);
    m.road = &namedMaterial(engine, map + "_Road", "Standard", white, &painted(engine, map + "_RoadTex", 128, 256, withLook(road)), 0.25f);
    m.kerb = &namedMaterial(engine, map + "_Kerb", "Standard", white, &painted(engine, map + "_KerbTex", 16, 128, withLook(kerb)), 0.3f);
    m.wall = &namedMaterial(engine, map + "_Wall", "Standard", white, &painted(engine, map + "_WallTex", 128, 128, withLook(wall)), 0.1f);
    m.props = &namedMaterial(engine, map + "_Props", "Standard", white, &painted(engine, map + "_PropTex", 256, 256, withLook(atlas)), 0.05f);
    m.finish = &namedMaterial(engine, "Track_Finish", "Standard", white, &painted(engine, "Track_FinishTex", 64, 64, checker), 0.2f);
    m.gantry = &namedMaterial(engine, "Track_Gantry", "Standard", {0.30f, 0.32f, 0.36f, 1.0f}, nullptr, 0.5f);
    m.obstacle = &namedMaterial(engine, "Track_Obstacle", "Standard", white, &painted(engine, "Track_ObstacleTex", 128, 128, hazard), 0.3f);
    m.target = &namedMaterial(engine, "Track_Target", "Standard", white, &painted(engine, "Track_TargetTex", 128, 128, bullseye), 0.3f);
    m.boost = &namedMaterial(engine, "Track_Boost", "Unlit", white, &painted(engine, "Track_BoostTex", 64, 128, arrows), 0.0f);
    return m;
}

const ds::Texture2D& bodyTexture(ds::Engine& engine, int item) {
    const int i = std::clamp(item, 0, kBodyTextureCount - 1);
    return painted(engine, "CarBodyTex" + std::to_string(i), 128, 128, [i](float u, float v) { return body(i, u, v); });
}

}  // namespace scenes::art
