#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"

namespace scenes {
class TrackPath;
}

namespace scenes::art {

/// The road's footprint seen from above: the centre line's segments with their half widths and
/// heights, bucketed on a grid so "how far is the road from here" stays cheap for the thousands
/// of terrain vertices and prop candidates of a track.
class Corridor {
public:
    explicit Corridor(const TrackPath& path);

    struct Nearest {
        bool found = false;      ///< false: no road within the reach asked for
        float distance = 0.0f;   ///< m from the centre line, level
        float roadHeight = 0.0f; ///< m, the centre line's height there
        float halfWidth = 0.0f;  ///< m, half the road's width there
        /// How far outside the road's edge the point lies (negative: on the road).
        float pastEdge() const { return distance - halfWidth; }
    };
    /// The nearest centre-line point within `reach` metres of (x, z).
    Nearest nearest(float x, float z, float reach) const;

    /// One piece of the centre line, from `a` to `b`, with the road's half width at each end.
    struct Segment {
        ds::Vec3 a, b;
        float halfA = 0.0f, halfB = 0.0f;
        /// The point of the segment nearest to (x, z), seen from above.
        Nearest nearest(float x, float z) const;
    };
    const std::vector<Segment>& segments() const { return m_segments; }

    ds::Vec2 low() const { return m_low; }
    ds::Vec2 high() const { return m_high; }
    float lowestRoad() const { return m_lowestRoad; }

private:
    std::int64_t key(std::int32_t cx, std::int32_t cz) const;

    std::vector<Segment> m_segments;
    std::unordered_map<std::int64_t, std::vector<std::uint32_t>> m_cells;
    ds::Vec2 m_low{0.0f}, m_high{0.0f};
    float m_lowestRoad = 0.0f;
};

}  // namespace scenes::art
