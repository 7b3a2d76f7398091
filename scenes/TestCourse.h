#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/vehicle/RacingLine.h"

namespace ds {
class Scene;
}

namespace scenes {

/// A course made in code for tests and benchmarks: a flat closed loop of road (two straights
/// joined by half circles) as a static triangle mesh, walls along both edges, a ground plane under
/// it all and a few obstacle boxes near the outer edge of the back straight. Its centre line is
/// the racing line, starting on the main straight heading +z and running anticlockwise seen from
/// above (every bend turns left).
class TestCourse {
public:
    struct Layout {
        float straightLength = 80.0f;  ///< m
        float bendRadius = 35.0f;      ///< m, of the centre line
        float roadWidth = 14.0f;       ///< m
        float wallHeight = 2.0f;       ///< m
        float straightSpeed = 30.0f;   ///< m/s, the racing line's target on the straights
        float bendSpeed = 16.0f;       ///< m/s, and in the bends
        bool obstacles = true;
    };

    /// Builds the course into `scene`.
    static TestCourse build(ds::Scene& scene, const Layout& layout);
    static TestCourse build(ds::Scene& scene) { return build(scene, Layout{}); }

    const ds::RacingLine& racingLine() const { return m_line; }
    const Layout& layout() const { return m_layout; }
    /// Metres along the racing line of the start and finish line.
    static constexpr float kStartLineDistance = 25.0f;
    /// Start slot `slot` (0 first): a staggered grid behind the start line, two abreast.
    ds::Vec3 spawnPosition(int slot) const;
    /// Facing along the main straight.
    ds::Quat spawnRotation() const;
    /// Centres of the obstacle boxes (empty without obstacles).
    const std::vector<ds::Vec3>& obstacles() const { return m_obstacles; }
    /// How far `position` lies from the centre line, sideways (m).
    float distanceFromCentre(const ds::Vec3& position) const;

private:
    Layout m_layout;
    ds::RacingLine m_line;
    std::vector<ds::Vec3> m_obstacles;
};

}  // namespace scenes
