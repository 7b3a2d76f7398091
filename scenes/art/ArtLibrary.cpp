/*
 * Paints the surfaces of the maps, the track's objects and the cars from formulas, and hands them
 * out as shared materials and textures. A request binds a pattern function and its numbers into a
 * painter; the texture is registered under a name and runs that painter later, when its pixels are
 * needed. Patterns depend on nothing but u, v and the numbers they are given, so a late painting
 * gives the same picture. Sharing goes by name through the engine's render assets: the first
 * request under a name decides the look, and later ones get that result whatever numbers they
 * bring.
 */
#include "scenes/art/ArtLibrary.h"

#include "platform/core/Engine.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "platform/render/RenderAssets.h"
#include "platform/render/Shader.h"
#include "scenes/art/Noise.h"

namespace scenes::art {

namespace {

using Painter = std::function<ds::Color(float u, float v)>;

// Indexed by the result of mapLook and used as the prefix of material and texture names, so the
// entries must differ or two maps would share surfaces.
constexpr std::array<const char*, 3> kMapNames = {"Forest", "Desert", "Snow"};

std::uint8_t byte(float value) { return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

/// A texture painted texel by texel at texel centres (u, v in 0..1, v = 0 the bottom row), made
/// once and painted when first drawn: a name already in the library keeps its pixels.
const ds::Texture2D& painted(ds::Engine& engine, const std::string& name, int width, int height, const Painter& paint) {
    if (const ds::Texture2D* found = ds::renderAssets(engine).findTexture(name)) return *found;
    // The lambda holds its own copies of the size and the painter, since it can run long after
    // this call has returned.
    return ds::renderAssets(engine).addTexture(ds::Texture2D(name, width, height, [width, height, paint] {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * height * 4));
        std::size_t i = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Half a texel is added so that u and v stay strictly inside 0..1: at width 128
                // they run from 0.0039 to 0.9961. Patterns that cut them into cells therefore get
                // no extra cell at the far edge.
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

// Callers add up several weights that may pass 1 together; the clamp keeps the result between the
// two colours.
ds::Color mix(const ds::Color& a, const ds::Color& b, float t) { return glm::mix(a, b, std::clamp(t, 0.0f, 1.0f)); }
/// Tileable fbm over the texture with `cells` lattice cells across.
float tiled(float u, float v, int cells, std::uint32_t seed, int octaves = 4) {
    // The cell count both scales the coordinates and goes to fbm as its last argument. Keep the
    // two equal, or the pattern no longer meets itself at the texture's edges.
    return noise::fbm(u * static_cast<float>(cells), v * static_cast<float>(cells), seed, octaves, cells);
}

/// A texel's own grain, shared by every map's ground.
float groundGrain(float u, float v) {
    return noise::unit(static_cast<std::int32_t>(u * 256.0f), static_cast<std::int32_t>(v * 256.0f), 7u);
}

// The surface is cut into cells by cells squares and one noise value decides for a whole square,
// so a fleck is a full cell; raising `above` thins them out.
ds::Color withFlecks(const ds::Color& base, const std::optional<Flecks>& flecks, float u, float v) {
    if (!flecks) return base;
    const float cells = static_cast<float>(flecks->cells);
    const float speck = noise::unit(static_cast<std::int32_t>(u * cells), static_cast<std::int32_t>(v * cells),
                                    static_cast<std::uint32_t>(flecks->seed));
    return mix(base, flecks->colour, speck > flecks->above ? flecks->opacity : 0.0f);
}

ds::Color ground(const GroundTexture& look, float u, float v) {
    const float n = tiled(u, v, 8, static_cast<std::uint32_t>(look.seed));
    float t = look.mottle * n;
    if (look.ripples) {
        const GroundTexture::Ripples& r = *look.ripples;
        // The sine is moved to 0..1 before it is weighted, so ripples can lighten the ground but
        // not darken it. A count of 6 gives six crests from bottom to top, bent by the same noise
        // that mottles the ground.
        t += r.share * (0.5f + 0.5f * std::sin((v * r.count + n * r.warp) * 6.2831853f));
    }
    t += look.grain * groundGrain(u, v);
    return withFlecks(mix(look.dark, look.light, t), look.flecks, u, v);
}

ds::Color road(const RoadTexture& look, float u, float v) {
    // The grain grid matches the 128 by 256 road texture, which gives one value per texel; change
    // both together.
    const float grain = noise::unit(static_cast<std::int32_t>(u * 128.0f), static_cast<std::int32_t>(v * 256.0f), 3u);
    const float patch = tiled(u, v, 4, 5u);
    ds::Color base = mix(look.asphaltDark, look.asphaltLight, 0.55f * patch + 0.45f * grain);
    if (look.drift) {
        const RoadTexture::Drift& d = *look.drift;
        base = mix(base, d.colour, noise::smooth(d.from, d.to, tiled(u, v, 8, static_cast<std::uint32_t>(d.seed))) * d.opacity);
    }
    // Edge lines near both sides; a dashed centre line, half of each repeat painted.
    const float edge = std::min(u, 1.0f - u);
    // Distance to the nearer side draws both lines with one test. On 128 texels across, texels 4
    // to 7 from either side are painted, and the centre dash is four texels wide.
    const bool edgeLine = edge > 0.035f && edge < 0.06f;
    const bool dash = std::abs(u - 0.5f) < 0.012f && std::fmod(v * 2.0f, 1.0f) < 0.5f;
    if (edgeLine || dash) return mix(base, look.lines, 0.9f);
    return base;
}

ds::Color kerb(const KerbTexture& look, float /*u*/, float v) {
    // Two repeats along v: the stripe colour fills 0 to 0.25 and 0.5 to 0.75.
    return std::fmod(v * 2.0f, 1.0f) < 0.5f ? look.stripe : look.between;
}

// Layers go on in order: base, mortar, foot, cap. A later one covers those before it, so the cap
// also hides joints. The noise is needed even when bands replace it in the base, because the foot
// uses it.
ds::Color wall(const WallTexture& look, float u, float v) {
    const float n = tiled(u, v, 8, static_cast<std::uint32_t>(look.seed));
    ds::Color c = look.bands ? (std::fmod(u * static_cast<float>(*look.bands), 1.0f) < 0.5f ? look.dark : look.light)
                             : mix(look.dark, look.light, n);
    if (look.blocks) {
        const WallTexture::Blocks& b = *look.blocks;
        const float rows = static_cast<float>(b.rows);
        const float row = std::floor(v * rows);
        // Odd rows move by half a block to make a running bond. With 4 blocks per row, u = 0.125
        // gives 0.5, mid-block, in an even row and 1.0, a joint, in an odd one.
        const float shifted = u * static_cast<float>(b.perRow) + (std::fmod(row, 2.0f) == 0.0f ? 0.0f : 0.5f);
        if (std::fmod(v * rows, 1.0f) < b.bedJoint || std::fmod(shifted, 1.0f) < b.headJoint) c = b.mortar;
    }
    if (look.foot) {
        const WallTexture::Foot& f = *look.foot;
        // The edges run from the height down to 0, so the foot colour is strongest at the bottom
        // and fades out at that height; the noise factor makes it patchy.
        c = mix(c, f.colour, noise::smooth(f.height, 0.0f, v) * noise::smooth(f.from, f.to, n));
    }
    if (look.cap) c = mix(c, look.cap->colour, v > look.cap->from ? look.cap->opacity : 0.0f);
    return c;
}

/// One atlas holds bark, leaves, rock and the map's extra surface, each in its own quadrant.
ds::Color atlas(const PropTexture& look, float u, float v) {
    const bool right = u >= 0.5f, top = v >= 0.5f;
    // Each quadrant gets local coordinates over 0..1: u = 0.75, v = 0.2 falls in the leaves at
    // (0.5, 0.4). Noise repeats over the quadrant, not the whole atlas, and its seed differs for
    // all four.
    const float lu = std::fmod(u * 2.0f, 1.0f), lv = std::fmod(v * 2.0f, 1.0f);
    const float n = tiled(lu, lv, 8, 31u + static_cast<std::uint32_t>(right) * 2u + static_cast<std::uint32_t>(top));
    if (!right && !top) {  // bark: vertical furrows
        const float furrow = 0.5f + 0.5f * std::sin((lu * 10.0f + n * 1.5f) * 6.2831853f);
        return mix(look.barkDark, look.barkLight, 0.6f * furrow + 0.4f * n);
    }
    if (right && !top) {  // leaves: mottled clumps
        const float clumps = tiled(lu, lv, 16, 41u, 3);
        return mix(look.leaves * 0.6f, look.leaves * 1.35f, 0.5f * n + 0.5f * clumps);
    }
    if (!right && top) {  // rock
        // Cracks follow the lines where the noise crosses 0.5. Noise of 0.51 gives 0.46, below the
        // lower edge, and darkens the rock to 0.75; noise of 0.6 gives 0.55 and leaves it at full
        // brightness.
        const float cracks = noise::smooth(0.48f, 0.50f, std::abs(tiled(lu, lv, 6, 51u, 3) - 0.5f) + 0.45f);
        return mix(look.rock * 0.65f, look.rock * 1.25f, n) * (0.75f + 0.25f * cracks);
    }
    const PropTexture::Extra& extra = look.extra;
    float t = extra.mottle * n;
    if (extra.ribs) t += extra.ribs->share * (0.5f + 0.5f * std::cos(lu * extra.ribs->count * 6.2831853f));
    if (extra.detail) {
        const PropTexture::Extra::Detail& d = *extra.detail;
        t += d.share * tiled(lu, lv, d.cells, static_cast<std::uint32_t>(d.seed), d.octaves);
    }
    return withFlecks(mix(extra.dark, extra.light, t), extra.flecks, lu, lv);
}

/// A painter over its own copy of a surface's numbers: the texture is painted when first drawn.
template <typename Surface>
Painter with(const Surface& surface, ds::Color (*paint)(const Surface&, float, float)) {
    return [surface, paint](float u, float v) { return paint(surface, u, v); };
}

ds::Color checker(float u, float v) {
    // Squares alternate by the parity of column plus row, starting light at the bottom-left; on
    // the 64-texel finish texture a square is 8 texels wide.
    const bool odd = (static_cast<int>(u * 8.0f) + static_cast<int>(v * 8.0f)) % 2 == 1;
    return odd ? ds::Color{0.08f, 0.08f, 0.08f, 1} : ds::Color{0.95f, 0.95f, 0.95f, 1};
}

ds::Color hazard(float u, float v) {
    // Diagonal bands repeat every 0.5 of u + v, which divides 1, so they line up across the edges.
    // At (0.3, 0.4) the remainder is 0.2 and the band is yellow. The rim is tested first and
    // covers them.
    const bool band = std::fmod(u + v, 0.5f) < 0.25f;
    const bool rim = u < 0.06f || u > 0.94f || v < 0.06f || v > 0.94f;
    if (rim) return {0.20f, 0.20f, 0.22f, 1};
    return band ? ds::Color{0.95f, 0.70f, 0.08f, 1} : ds::Color{0.12f, 0.12f, 0.12f, 1};
}

ds::Color bullseye(float u, float v) {
    const float r = glm::length(ds::Vec2{u - 0.5f, v - 0.5f});
    // Rings are 0.0625 wide and start red at the centre, giving four red and white pairs out to
    // the middle of a side.
    return std::fmod(r * 8.0f, 1.0f) < 0.5f ? ds::Color{0.90f, 0.12f, 0.10f, 1} : ds::Color{0.96f, 0.96f, 0.96f, 1};
}

/// Chevrons pointing to +v (along the course), bright on a darker ground; the material scrolls them.
ds::Color arrows(float u, float v) {
    // Adding 4 keeps the dividend positive: it could otherwise fall to about -0.6, and fmod keeps
    // the sign, so negative values would all count as bright.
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
            // The blend goes from yellow at the nose to red at u = 2/3, where the factor reaches
            // 1; the clamp in mix holds it red further back.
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
            // Cells are grouped in twos into a checkerboard of threads: one kind is shaded by
            // column and the other by row, so they seem to run crosswise.
            const bool over = ((x / 2) + (y / 2)) % 2 == 0;
            const float shade = over ? 0.16f + 0.05f * static_cast<float>(x % 2) : 0.10f + 0.05f * static_cast<float>(y % 2);
            return {shade, shade, shade * 1.1f, 1};
        }
    }
}

}  // namespace

// An index outside 0..2 falls back to the first map. The 3 must agree with the sizes of kMapNames
// and MadeMapMaterials.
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

const MapMaterials& mapMaterials(ds::Engine& engine, int mapIndex, const MapSurfaces& surfaces) {
    const int look = mapLook(mapIndex);
    MapMaterials& m = engine.services().findOrMake<MadeMapMaterials>().maps[static_cast<std::size_t>(look)];
    // The ground pointer marks a filled slot, so later calls return here and their surfaces are
    // ignored.
    if (m.ground != nullptr) return m;
    const std::string map = kMapNames[static_cast<std::size_t>(look)];
    const ds::Color white{1.0f};
    m.ground = &namedMaterial(engine, map + "_Ground", "Standard", white,
                              &painted(engine, map + "_GroundTex", 256, 256, with(surfaces.ground, ground)), 0.05f);
    m.road = &namedMaterial(engine, map + "_Road", "Standard", white,
                            &painted(engine, map + "_RoadTex", 128, 256, with(surfaces.road, road)), 0.25f);
    m.kerb = &namedMaterial(engine, map + "_Kerb", "Standard", white,
                            &painted(engine, map + "_KerbTex", 16, 128, with(surfaces.kerb, kerb)), 0.3f);
    m.wall = &namedMaterial(engine, map + "_Wall", "Standard", white,
                            &painted(engine, map + "_WallTex", 128, 128, with(surfaces.walls, wall)), 0.1f);
    m.props = &namedMaterial(engine, map + "_Props", "Standard", white,
                             &painted(engine, map + "_PropTex", 256, 256, with(surfaces.props, atlas)), 0.05f);
    // From here on the names carry no map prefix: the first map asked for makes these materials
    // and the other maps find the same ones.
    m.finish = &namedMaterial(engine, "Track_Finish", "Standard", white, &painted(engine, "Track_FinishTex", 64, 64, checker), 0.2f);
    m.gantry = &namedMaterial(engine, "Track_Gantry", "Standard", {0.30f, 0.32f, 0.36f, 1.0f}, nullptr, 0.5f);
    m.obstacle = &namedMaterial(engine, "Track_Obstacle", "Standard", white, &painted(engine, "Track_ObstacleTex", 128, 128, hazard), 0.3f);
    m.target = &namedMaterial(engine, "Track_Target", "Standard", white, &painted(engine, "Track_TargetTex", 128, 128, bullseye), 0.3f);
    m.boost = &namedMaterial(engine, "Track_Boost", "Unlit", white, &painted(engine, "Track_BoostTex", 64, 128, arrows), 0.0f);
    return m;
}

const ds::Texture2D& bodyTexture(ds::Engine& engine, int item) {
    // Clamping before the name is built makes out-of-range items share the first or last texture
    // instead of adding new ones.
    const int i = std::clamp(item, 0, kBodyTextureCount - 1);
    return painted(engine, "CarBodyTex" + std::to_string(i), 128, 128, [i](float u, float v) { return body(i, u, v); });
}

}  // namespace scenes::art
