/*
 * Shapes the ground round a course as a grid of heights and turns it into meshes. The constructor
 * does all the shaping: it fixes the extent and base level, finds the nearest road for grid points
 * in reach, then blends road-level ground into noise hills. The other methods only read that
 * result. Height queries and chunk meshes use the same grid points and the same diagonal in each
 * cell, so a change to one must be made in the other or queried heights leave the drawn surface.
 */
#include "scenes/art/Terrain.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "scenes/art/ArtLibrary.h"
#include "scenes/art/Corridor.h"
#include "scenes/art/MeshKit.h"
#include "scenes/art/Noise.h"

namespace scenes::art {

namespace {

// Used twice: it widens the box of grid points each segment visits, and it rejects points in that
// box that are still too far away.
constexpr float kReach = 200.0f;  // m: past this, the road no longer shapes the ground


}  // namespace

Terrain::Terrain(const Corridor& corridor, const Hills& hills, std::uint32_t seed, float margin, Relief relief)
    : m_hills(hills) {
    const ds::Vec2 low = corridor.low() - ds::Vec2{margin};
    const ds::Vec2 high = corridor.high() + ds::Vec2{margin};
    // Whole chunks, so every chunk is the same size.
    const float chunk = kCell * static_cast<float>(kChunkCells);
    // Rounding up puts the spare ground on the high side, as the origin stays at the low corner:
    // 1010 m with 200 m chunks gives 6 chunks, 1200 m. At least one chunk keeps the clamps in the
    // lookups valid.
    m_chunkColumns = std::max(1, static_cast<int>(std::ceil((high.x - low.x) / chunk)));
    m_chunkRows = std::max(1, static_cast<int>(std::ceil((high.y - low.y) / chunk)));
    m_columns = m_chunkColumns * kChunkCells;
    m_rows = m_chunkRows * kChunkCells;
    m_origin = low;
    const float base = corridor.lowestRoad() - 0.4f;  // the flat ground collider's level
    m_base = base;
    // Extent and base level must be set before this return, since chunkOf and apron need them. The
    // heights stay empty, which is how heightAt and chunks recognise this mode.
    if (relief == Relief::ExtentOnly) return;
    // Heights sit on grid lines, one more each way than there are cells: 10 × 10 cells need 121.
    const std::size_t count = static_cast<std::size_t>((m_columns + 1) * (m_rows + 1));
    m_heights.resize(count);
    // The road nearest each grid point, found by visiting, for every segment of the centre line,
    // only the grid points within reach of it: far cheaper than asking for every point.
    std::vector<Corridor::Nearest> roads(count);
    for (const Corridor::Segment& segment : corridor.segments()) {
        const float x0 = std::min(segment.a.x, segment.b.x) - kReach, x1 = std::max(segment.a.x, segment.b.x) + kReach;
        const float z0 = std::min(segment.a.z, segment.b.z) - kReach, z1 = std::max(segment.a.z, segment.b.z) + kReach;
        // Rounding inward keeps only grid lines inside the box: 50 m past the origin is 2.5 cells,
        // so the first line is 3. A box wholly off the grid gives an empty range and the loops do
        // nothing.
        const int i0 = std::max(0, static_cast<int>(std::ceil((x0 - m_origin.x) / kCell)));
        const int i1 = std::min(m_columns, static_cast<int>(std::floor((x1 - m_origin.x) / kCell)));
        const int j0 = std::max(0, static_cast<int>(std::ceil((z0 - m_origin.y) / kCell)));
        const int j1 = std::min(m_rows, static_cast<int>(std::floor((z1 - m_origin.y) / kCell)));
        for (int j = j0; j <= j1; ++j) {
            for (int i = i0; i <= i1; ++i) {
                const Corridor::Nearest n = segment.nearest(m_origin.x + kCell * static_cast<float>(i), m_origin.y + kCell * static_cast<float>(j));
                Corridor::Nearest& best = roads[static_cast<std::size_t>(j * (m_columns + 1) + i)];
                // The strict comparison leaves a tie with the earlier segment.
                if (n.distance <= kReach && (!best.found || n.distance < best.distance)) best = n;
            }
        }
    }
    for (int j = 0; j <= m_rows; ++j) {
        for (int i = 0; i <= m_columns; ++i) {
            const std::size_t at = static_cast<std::size_t>(j * (m_columns + 1) + i);
            const float x = m_origin.x + kCell * static_cast<float>(i);
            const float z = m_origin.y + kCell * static_cast<float>(j);
            // Hills die away over the last cells before the edge, where the apron carries on flat.
            const int edge = std::min({i, j, m_columns - i, m_rows - j});
            // The second factor is zero on the outermost grid lines, so where no road is in reach
            // the border lies exactly at the base level and meets the apron without a step.
            const float shape = noise::smooth(0.35f, 0.85f, noise::fbm(x / hills.size, z / hills.size, seed, 4)) *
                                noise::smooth(0.0f, 5.0f, static_cast<float>(edge));
            const Corridor::Nearest& road = roads[at];
            float h = base + hills.height * shape;
            if (road.found) {
                // Follows the road's own height at its nearest point, so the ground climbs with
                // the road instead of staying at the base level.
                const float beside = road.roadHeight - kUnderRoad;
                const float past = road.pastEdge();
                // Hills grow from nothing at the flat band to full size well away from the road.
                const float far = base + hills.height * shape * noise::smooth(kFlatBand, kReach, past);
                // Up to 32 m past the edge the ground keeps the road's level; from there to 112 m
                // it passes over to the hill height, which itself goes on growing until 200 m.
                h = past <= kFlatBand ? beside : glm::mix(beside, far, noise::smooth(kFlatBand, kFlatBand + 80.0f, past));
            }
            m_heights[at] = h;
        }
    }
}

float Terrain::heightAt(float x, float z) const {
    if (m_heights.empty()) return m_base;
    const float gx = std::clamp((x - m_origin.x) / kCell, 0.0f, static_cast<float>(m_columns));
    const float gz = std::clamp((z - m_origin.y) / kCell, 0.0f, static_cast<float>(m_rows));
    // On the far edge gx equals the column count; stepping back to the last cell makes fx 1 and
    // keeps the i + 1 lookup inside the grid.
    const int i = std::min(static_cast<int>(gx), m_columns - 1);
    const int j = std::min(static_cast<int>(gz), m_rows - 1);
    const float fx = gx - static_cast<float>(i), fz = gz - static_cast<float>(j);
    const float h00 = vertex(i, j), h10 = vertex(i + 1, j), h01 = vertex(i, j + 1), h11 = vertex(i + 1, j + 1);
    // Each cell is split along its (0,0)-(1,1) diagonal, as chunks() lays its triangles.
    if (fx >= fz) return h00 + (h10 - h00) * fx + (h11 - h10) * fz;
    // With h00 = 0, h10 = 4, h01 = 2 and h11 = 10, the point fx = 0.25, fz = 0.75 gives 0 + 8 ×
    // 0.25 + 2 × 0.75 = 3.5. On the diagonal both formulas agree, so the surface has no step
    // there.
    return h00 + (h11 - h01) * fx + (h01 - h00) * fz;
}

// The number is also the chunk's index in the list from chunks() and its name's suffix. Points off
// the grid go to the nearest border chunk.
int Terrain::chunkOf(float x, float z) const {
    const float chunk = kCell * static_cast<float>(kChunkCells);
    const int cx = std::clamp(static_cast<int>(std::floor((x - m_origin.x) / chunk)), 0, m_chunkColumns - 1);
    const int cz = std::clamp(static_cast<int>(std::floor((z - m_origin.y) / chunk)), 0, m_chunkRows - 1);
    return cz * m_chunkColumns + cx;
}

std::vector<ds::Mesh> Terrain::chunks(const std::string& name) const {
    // Also guards the searches below, whose result must not be dereferenced for an empty array.
    if (m_heights.empty()) return {};
    std::vector<ds::Mesh> out;
    const float lowest = *std::min_element(m_heights.begin(), m_heights.end());
    // At least 1 m, so level ground does not divide by zero in the tint.
    const float span = std::max(1.0f, *std::max_element(m_heights.begin(), m_heights.end()) - lowest);
    for (int cz = 0; cz < m_chunkRows; ++cz) {
        for (int cx = 0; cx < m_chunkColumns; ++cx) {
            ds::Mesh m;
            m.name = name + "_" + std::to_string(cz * m_chunkColumns + cx);
            const int i0 = cx * kChunkCells, j0 = cz * kChunkCells;
            // Both ends are included, so neighbouring chunks each hold their own copy of the
            // shared border vertices.
            for (int j = j0; j <= j0 + kChunkCells; ++j) {
                for (int i = i0; i <= i0 + kChunkCells; ++i) {
                    const float x = m_origin.x + kCell * static_cast<float>(i);
                    const float z = m_origin.y + kCell * static_cast<float>(j);
                    const float h = vertex(i, j);
                    // Normals from the whole grid, so neighbouring chunks shade alike along their seam.
                    const float hl = vertex(std::max(i - 1, 0), j), hr = vertex(std::min(i + 1, m_columns), j);
                    const float hd = vertex(i, std::max(j - 1, 0)), hu = vertex(i, std::min(j + 1, m_rows));
                    m.positions.emplace_back(x, h, z);
                    // The slope is taken across two cells, hence 2 × kCell upward: ground rising
                    // 10 m per cell towards +x gives (-20, 40, 0), leaning back down the slope.
                    m.normals.push_back(glm::normalize(ds::Vec3{hl - hr, 2.0f * kCell, hd - hu}));
                    // Taken from world position, not from the chunk's corner, so the texture runs
                    // on across chunks and into the apron.
                    m.uvs.emplace_back(x / kGroundTextureMetres, z / kGroundTextureMetres);
                    m.colors.push_back(glm::mix(m_hills.hollowTint, m_hills.hilltopTint, (h - lowest) / span));
                }
            }
            // Indices count within this chunk's own 11 × 11 vertices, so at(0, 1) is 11.
            const auto at = [](int i, int j) { return static_cast<std::uint32_t>(j * (kChunkCells + 1) + i); };
            for (int j = 0; j < kChunkCells; ++j) {
                for (int i = 0; i < kChunkCells; ++i) {
                    // Clockwise from above: (0,0) → (1,1) → (1,0), and (0,0) → (0,1) → (1,1).
                    m.indices.insert(m.indices.end(), {at(i, j), at(i + 1, j + 1), at(i + 1, j)});
                    m.indices.insert(m.indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1)});
                }
            }
            out.push_back(std::move(m));
        }
    }
    return out;
}

ds::Mesh Terrain::apron(const std::string& name, float reach) const {
    ds::Mesh m;
    m.name = name;
    const float x0 = m_origin.x, z0 = m_origin.y;
    const float x1 = x0 + kCell * static_cast<float>(m_columns), z1 = z0 + kCell * static_cast<float>(m_rows);
    const float y = m_base;
    const auto uv = [](float x, float z) { return ds::Vec2{x / kGroundTextureMetres, z / kGroundTextureMetres}; };
    const auto piece = [&](float ax, float az, float bx, float bz) {
        const ds::Vec3 c[4] = {{ax, y, az}, {bx, y, az}, {bx, y, bz}, {ax, y, bz}};
        mesh::quad(m, c, ds::kUp, {uv(ax, az), uv(bx, az), uv(bx, bz), uv(ax, bz)}, m_hills.hollowTint);
    };
    // The near and far pieces take the full width, so the left and right ones stop at the grid's
    // own z range; overlapping at the corners would put two surfaces at the same height.
    piece(x0 - reach, z0 - reach, x1 + reach, z0);  // the near side, corners included
    piece(x0 - reach, z1, x1 + reach, z1 + reach);  // the far side
    piece(x0 - reach, z0, x0, z1);                  // left
    piece(x1, z0, x1 + reach, z1);                  // right
    return m;
}

}  // namespace scenes::art
