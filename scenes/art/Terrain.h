#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Mesh.h"

namespace scenes::art {

class Corridor;

/// A map's hills, from its data file: how tall and wide they grow and how their vertices are
/// tinted, from the hollows to the tops (multiplying the ground texture; over 1 lightens).
struct Hills {
    float height = 0.0f;  ///< m, the tallest hill
    float size = 0.0f;    ///< m across one hill
    ds::Color hollowTint{1.0f};
    ds::Color hilltopTint{1.0f};
};

/// The ground round a track as a height grid: flat just under the road (so it never shows
/// through the racing surface), rising into the map's hills away from it. The grid is cut into
/// square chunks, one mesh each, so a renderer can leave out the chunks behind the camera.
class Terrain {
public:
    static constexpr float kCell = 20.0f;        ///< m between grid lines
    static constexpr int kChunkCells = 10;       ///< cells along a chunk's side
    static constexpr float kUnderRoad = 0.3f;    ///< m the ground lies under the road beside it
    /// m past the road's edge that the ground stays level with the road: a grid cell touching the
    /// road has all its corners inside this band, so no slope of a cell can rise through the road.
    static constexpr float kFlatBand = kCell * 1.5f + 2.0f;

    /// Whether the hills are worked out: without them (nothing will draw them) the terrain knows
    /// only its extent and level, which is all `apron` needs, and has no chunks.
    enum class Relief { Hills, ExtentOnly };

    /// `margin`: metres the ground reaches past the course; `hills`: the map's.
    Terrain(const Corridor& corridor, const Hills& hills, std::uint32_t seed, float margin,
            Relief relief = Relief::Hills);

    /// The height of the ground's surface at (x, z), exactly as its triangles lie; outside the
    /// grid, the nearest edge's.
    float heightAt(float x, float z) const;
    /// The chunk a point falls in (row-major, `chunkColumns()` across).
    int chunkOf(float x, float z) const;
    int chunkColumns() const { return m_chunkColumns; }
    /// One mesh per chunk, named `name` + "_" + chunk number; uv in ground-texture repeats.
    std::vector<ds::Mesh> chunks(const std::string& name) const;
    /// A flat frame round the grid, out to `reach` metres past it, level with the grid's edge
    /// (the hills die away towards the edge): the ground reaches the fogged horizon.
    ds::Mesh apron(const std::string& name, float reach) const;

private:
    float vertex(int i, int j) const { return m_heights[static_cast<std::size_t>(j * (m_columns + 1) + i)]; }

    ds::Vec2 m_origin{0.0f};
    int m_columns = 0, m_rows = 0;  // cells
    int m_chunkColumns = 0, m_chunkRows = 0;
    Hills m_hills;
    float m_base = 0.0f;  // m, the ground's level far from the road
    std::vector<float> m_heights;  // (m_columns + 1) × (m_rows + 1), row-major in z
};

}  // namespace scenes::art
