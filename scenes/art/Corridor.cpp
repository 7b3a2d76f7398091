/*
 * Cuts a road's centre line into segments filed on a square grid, then finds the closest one to a
 * point without testing the whole track. The constructor does all the building: bounds, lowest
 * point, segments and the cells each may cross. A query scans the cells round its point, asks each
 * segment there for its own nearest point and keeps the closest. Heights are carried along but
 * don't count in the distance.
 */
#include "scenes/art/Corridor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "scenes/TrackPath.h"

namespace scenes::art {

namespace {
constexpr float kCell = 32.0f;  // m, bucket size
// Floor rather than a plain cast keeps the cells even across zero: -5 m falls in cell -1, 5 m in
// cell 0.
std::int32_t cellOf(float v) { return static_cast<std::int32_t>(std::floor(v / kCell)); }
}  // namespace

std::int64_t Corridor::key(std::int32_t cx, std::int32_t cz) const {
    // The unsigned cast stops a negative cz from spreading its sign bits over cx in the upper
    // half.
    return (static_cast<std::int64_t>(cx) << 32) ^ static_cast<std::int64_t>(static_cast<std::uint32_t>(cz));
}

Corridor::Corridor(const TrackPath& path) {
    const auto& points = path.points();
    const auto& widths = path.widths();
    const std::size_t n = points.size();
    // A closed path gets one more segment, from the last point back to the first; the n == 0 test
    // keeps n - 1 from wrapping round.
    const std::size_t segments = path.closed() ? n : (n == 0 ? 0 : n - 1);
    m_low = ds::Vec2{std::numeric_limits<float>::max()};
    m_high = ds::Vec2{std::numeric_limits<float>::lowest()};
    m_lowestRoad = n == 0 ? 0.0f : std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < n; ++i) {
        const float half = widths[i] * 0.5f;
        m_low = glm::min(m_low, ds::Vec2{points[i].x - half, points[i].z - half});
        m_high = glm::max(m_high, ds::Vec2{points[i].x + half, points[i].z + half});
        m_lowestRoad = std::min(m_lowestRoad, points[i].y);
    }
    if (n == 0) m_low = m_high = ds::Vec2{0.0f};
    for (std::size_t i = 0; i < segments; ++i) {
        const std::size_t j = (i + 1) % n;
        m_segments.push_back({points[i], points[j], widths[i] * 0.5f, widths[j] * 0.5f});
        const auto index = static_cast<std::uint32_t>(m_segments.size() - 1);
        // Cells come from the box round the centre line alone, so road width plays no part in the
        // filing.
        const std::int32_t x0 = cellOf(std::min(points[i].x, points[j].x)), x1 = cellOf(std::max(points[i].x, points[j].x));
        const std::int32_t z0 = cellOf(std::min(points[i].z, points[j].z)), z1 = cellOf(std::max(points[i].z, points[j].z));
        for (std::int32_t cx = x0; cx <= x1; ++cx) {
            for (std::int32_t cz = z0; cz <= z1; ++cz) m_cells[key(cx, cz)].push_back(index);
        }
    }
}

Corridor::Nearest Corridor::Segment::nearest(float x, float z) const {
    // In plain floats (the same sums as the vector forms): this runs for every ground vertex and
    // every prop placed, and a debug build pays a call for each vector operation.
    const float abx = b.x - a.x, abz = b.z - a.z;
    const float lengthSq = abx * abx + abz * abz;
    // From (0, 0) to (10, 0), the point (4, 3) gives t = 0.4 and distance 3; a segment of no
    // length answers with `a`.
    const float t = lengthSq > 0.0f ? std::clamp(((x - a.x) * abx + (z - a.z) * abz) / lengthSq, 0.0f, 1.0f) : 0.0f;
    const float ex = x - (a.x + abx * t), ez = z - (a.z + abz * t);
    Nearest n;
    n.found = true;
    n.distance = std::sqrt(ex * ex + ez * ez);
    n.roadHeight = a.y + (b.y - a.y) * t;
    n.halfWidth = halfA + (halfB - halfA) * t;
    return n;
}

Corridor::Nearest Corridor::nearest(float x, float z, float reach) const {
    Nearest best;
    // Rounded up so no cell within reach is missed: 40 m gives r = 2, a block of 5 by 5 cells.
    const std::int32_t r = static_cast<std::int32_t>(std::ceil(reach / kCell));
    const std::int32_t cx = cellOf(x), cz = cellOf(z);
    for (std::int32_t dx = -r; dx <= r; ++dx) {
        for (std::int32_t dz = -r; dz <= r; ++dz) {
            const auto it = m_cells.find(key(cx + dx, cz + dz));
            if (it == m_cells.end()) continue;
            for (std::uint32_t index : it->second) {
                const Nearest candidate = m_segments[index].nearest(x, z);
                // A segment filed in several cells is tested again in each, which changes nothing,
                // as only a strictly smaller distance replaces the best.
                if (candidate.distance <= reach && (!best.found || candidate.distance < best.distance)) best = candidate;
            }
        }
    }
    return best;
}

}  // namespace scenes::art
