/*
 * Scatters props beside a road and bakes them into a few large meshes. The scatter walks a
 * jittered grid, drops candidates by distance and chance, and records kind, place and size; the
 * merge then builds each needed shape once and appends transformed, tinted copies to the mesh of
 * the ground square under the prop's foot. Both take their random numbers from hashes, of the grid
 * cell in the first and of the list index in the second, so the order of the placements is part of
 * the result.
 */
#include "scenes/art/Props.h"

#include <array>
#include <cmath>
#include <map>

#include "scenes/art/ArtLibrary.h"
#include "scenes/art/Corridor.h"
#include "scenes/art/MeshKit.h"
#include "scenes/art/Noise.h"
#include "scenes/art/Terrain.h"

namespace scenes::art::props {

namespace {

constexpr float kSpacing = 16.0f;  // m between candidates
constexpr float kBand = 90.0f;     // m past the road's edge that props reach
constexpr int kVariants = 3;
// m on a side of the squares props are merged by: about the shadow map's box at Low and half the
// minimap's view, so those passes, and the main camera's sides, leave most of the woods out.
constexpr float kMergeCell = 50.0f;

// Must stay in the order of Kind: one lookup indexes this table by the enum's value and the other
// casts the found index back.
constexpr std::array<std::string_view, kKindCount> kKindNames = {"conifer", "broadleaf", "rock",
                                                                 "cactus",  "snowPine",  "snowBank"};

// Open at both ends: the foot is sunk in the ground and the top ends inside the crown.
ds::Mesh trunk(float radius, float height, int sides) {
    return mesh::frustum(radius, radius * 0.7f, height, sides, ds::Color{1.0f}, PropAtlas::kBark, false, false);
}

}  // namespace

std::string_view kindName(Kind kind) { return kKindNames[static_cast<std::size_t>(kind)]; }

std::optional<Kind> kindNamed(std::string_view name) {
    for (std::size_t i = 0; i < kKindNames.size(); ++i) {
        if (kKindNames[i] == name) return static_cast<Kind>(i);
    }
    return std::nullopt;
}

// Also sets the width of the conifer and snow pine tiers in model(), so changing those two values
// reshapes the trees as well as their spacing from the road.
float footprint(Kind kind) {
    switch (kind) {
        case Kind::Conifer: return 2.6f;
        case Kind::SnowPine: return 2.8f;
        case Kind::Broadleaf: return 3.2f;
        case Kind::Rock: return 2.0f;
        case Kind::Cactus: return 1.4f;
        case Kind::SnowBank: return 3.5f;
    }
    return 3.0f;
}

ds::Mesh model(Kind kind, int variant) {
    const float v = static_cast<float>(variant % kVariants);
    // Uses the variant before it is wrapped, so variant 3 has the proportions of variant 0 but,
    // for the lumpy kinds, another seed.
    const auto seed = static_cast<std::uint32_t>(static_cast<int>(kind) * 17 + variant);
    ds::Mesh m;
    switch (kind) {
        case Kind::Conifer:
        case Kind::SnowPine: {
            const float height = 7.0f + 1.5f * v;
            m = trunk(0.25f, 1.6f, 5);
            // Three tiers of needles, each narrower; snow pines get a white tier cap.
            for (int tier = 0; tier < 3; ++tier) {
                const float t = static_cast<float>(tier);
                const float radius = footprint(kind) * (1.0f - 0.25f * t);
                const UvRect uv = kind == Kind::SnowPine && tier == 2 ? PropAtlas::kExtra
                                  : kind == Kind::SnowPine             ? PropAtlas::kLeaves
                                                                       : PropAtlas::kExtra;
                // Tiers overlap so that no trunk shows between them: at height 7 each cone is 2.94
                // m tall and the bases lie 1.68 m apart, at 1.2, 2.88 and 4.56 m.
                m.append(mesh::frustum(radius, 0.0f, height * 0.42f, 7, ds::Color{1.0f}, uv, true, false),
                         mesh::placement({0.0f, 1.2f + t * height * 0.24f, 0.0f}));
            }
            break;
        }
        case Kind::Broadleaf: {
            m = trunk(0.3f, 2.6f + 0.4f * v, 5);
            m.append(mesh::ball({2.8f, 2.2f, 2.8f}, 3, 7, 0.18f, seed, ds::Color{1.0f}, PropAtlas::kLeaves),
                     mesh::placement({0.0f, 4.0f + 0.4f * v, 0.0f}));
            if (variant % kVariants == 1) {
                m.append(mesh::ball({1.6f, 1.3f, 1.6f}, 3, 6, 0.2f, seed + 5u, ds::Color{1.0f}, PropAtlas::kLeaves),
                         mesh::placement({1.4f, 3.2f, 0.6f}));
            }
            break;
        }
        case Kind::Rock:
            m = mesh::ball({1.8f + 0.3f * v, 1.1f + 0.3f * v, 1.5f}, 3, 6, 0.3f, seed, ds::Color{1.0f}, PropAtlas::kRock);
            break;
        case Kind::Cactus: {
            const float height = 3.2f + 0.8f * v;
            m = mesh::frustum(0.35f, 0.3f, height, 8, ds::Color{1.0f}, PropAtlas::kExtra, false, true);
            // Arms: an elbow out, then up.
            for (int arm = 0; arm < 1 + variant % 2; ++arm) {
                const float side = arm == 0 ? 1.0f : -1.0f;
                const float at = height * (0.4f + 0.15f * static_cast<float>(arm));
                m.append(mesh::frustum(0.2f, 0.2f, 0.8f, 6, ds::Color{1.0f}, PropAtlas::kExtra, false, false),
                         mesh::placement({0.1f * side, at, 0.0f}, ds::quatFromEulerDegrees({0.0f, 0.0f, -80.0f * side})));
                // The elbow's open end reaches about x = 0.1 + 0.79 = 0.89, so an upright at 0.85,
                // started a little lower, swallows it. Moving either part alone can open a gap.
                m.append(mesh::frustum(0.2f, 0.17f, 1.3f, 6, ds::Color{1.0f}, PropAtlas::kExtra, false, true),
                         mesh::placement({0.85f * side, at - 0.1f, 0.0f}));
            }
            break;
        }
        case Kind::SnowBank:
            m = mesh::ball({3.5f, 1.2f + 0.3f * v, 2.2f}, 3, 7, 0.15f, seed, ds::Color{1.0f}, PropAtlas::kExtra);
            break;
    }
    m.name = "Prop";
    return m;
}

std::vector<Placement> scatter(const Corridor& corridor, const Terrain& terrain, const Mix& mix, std::uint32_t seed) {
    std::vector<Placement> out;
    // Needed before the loop, which reads mix.back() for every candidate it keeps.
    if (mix.empty()) return out;
    const ds::Vec2 low = corridor.low() - ds::Vec2{kBand + 20.0f};
    const ds::Vec2 high = corridor.high() + ds::Vec2{kBand + 20.0f};
    // The division truncates, and the inclusive loops below make up for it: a 100 m span gives 6,
    // so cells 0 to 6 cover 112 m.
    const int columns = static_cast<int>((high.x - low.x) / kSpacing);
    const int rows = static_cast<int>((high.y - low.y) / kSpacing);
    for (int j = 0; j <= rows; ++j) {
        for (int i = 0; i <= columns; ++i) {
            // Each cell has a generator of its own, so rejecting one candidate leaves its
            // neighbours' draws alone. Within a cell the order of draws is fixed: a new draw in
            // the middle changes everything taken after it.
            ArtRandom random(noise::hash(i, j, seed));
            const float x = low.x + kSpacing * (static_cast<float>(i) + random.next());
            const float z = low.y + kSpacing * (static_cast<float>(j) + random.next());
            const Corridor::Nearest road = corridor.nearest(x, z, kBand + 30.0f);
            if (!road.found || road.pastEdge() > kBand) continue;
            // Thicker near the road, where the player sees them; thinner towards the hills.
            const float keep = 0.65f - 0.4f * (road.pastEdge() / kBand);
            if (random.next() > keep) continue;
            const float pick = random.next();
            Kind kind = mix.back().kind;
            float below = 0.0f;
            // Walks the running sum of shares. With 0.5, 0.3 and 0.2, a pick of 0.7 passes 0.5 and
            // stops at 0.8, the second kind; 0.85 falls through to the last, whose share is never
            // read, so rounding in the sum cannot leave a prop without a kind.
            for (std::size_t k = 0; k + 1 < mix.size(); ++k) {
                below += mix[k].share;
                if (pick < below) {
                    kind = mix[k].kind;
                    break;
                }
            }
            Placement p;
            p.kind = kind;
            p.scale = random.range(0.75f, 1.35f);
            p.yawDegrees = random.range(0.0f, 360.0f);
            p.radius = footprint(kind) * p.scale;
            // Can only be tested once the scale is drawn: a conifer needs 6.6 m at scale 1 but
            // about 7.5 m at 1.35.
            if (road.pastEdge() < p.radius + kRoadClearance) continue;
            // Sunk a little, so a foot on a slope does not hang in the air.
            p.position = {x, terrain.heightAt(x, z) - 0.25f * p.scale, z};
            out.push_back(p);
        }
    }
    return out;
}

std::vector<ds::Mesh> merge(const std::vector<Placement>& placements, const std::string& name) {
    std::map<std::pair<int, int>, ds::Mesh> models;
    std::map<std::pair<int, int>, ds::Mesh> chunks;  // by cell, row first
    for (std::size_t n = 0; n < placements.size(); ++n) {
        const Placement& p = placements[n];
        // Shape and tint both hang on the index in the list, so removing one placement changes the
        // look of those after it.
        const int variant = static_cast<int>(noise::hash(static_cast<std::int32_t>(n), 0, 3u) % kVariants);
        auto key = std::make_pair(static_cast<int>(p.kind), variant);
        auto it = models.find(key);
        if (it == models.end()) it = models.emplace(key, model(p.kind, variant)).first;
        // floor, not a plain cast, keeps the squares either side of zero apart: x = -10 falls in
        // column -1, where truncation would give 0. The row leads the key so that the map is
        // walked row by row, which fixes the numbering.
        ds::Mesh& chunk = chunks[{static_cast<int>(std::floor(p.position.z / kMergeCell)), static_cast<int>(std::floor(p.position.x / kMergeCell))}];
        // Marks where this prop's vertices begin. Tinting from 0 would multiply the colours of the
        // props already in the square again.
        const std::size_t first = chunk.positions.size();
        chunk.append(it->second, mesh::placement(p.position, ds::quatFromEulerDegrees({0.0f, p.yawDegrees, 0.0f}),
                                                 ds::Vec3{p.scale}));
        // A tint of its own: a touch lighter or darker, warmer or cooler.
        const float shade = 0.85f + 0.3f * noise::unit(static_cast<std::int32_t>(n), 1, 5u);
        const float warm = 0.06f * (noise::unit(static_cast<std::int32_t>(n), 2, 5u) - 0.5f);
        for (std::size_t k = first; k < chunk.colors.size(); ++k) {
            chunk.colors[k] *= ds::Color{shade + warm, shade, shade - warm, 1.0f};
        }
    }
    std::vector<ds::Mesh> out;
    for (auto& [cell, chunk] : chunks) {
        // The number is the count of meshes so far, so numbers run from 0 without gaps and do not
        // encode the square's position.
        chunk.name = name + "_" + std::to_string(out.size());
        out.push_back(std::move(chunk));
    }
    return out;
}

}  // namespace scenes::art::props
