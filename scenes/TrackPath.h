#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/vehicle/RacingLine.h"

namespace scenes {

struct TrackSettings;

/// A track's centre line sampled from its spline (a Catmull-Rom curve through the control
/// points, a sample every few metres) with the height and width profiles applied: what the
/// builder lays the road along and places everything by.
class TrackPath {
public:
    /// A place on the line and its level frame.
    struct Frame {
        ds::Vec3 position{0.0f};
        ds::Vec3 forward{0.0f, 0.0f, 1.0f};  ///< unit, along the course
        ds::Vec3 right{1.0f, 0.0f, 0.0f};    ///< unit, level, to the right of `forward`
        float width = 0.0f;                  ///< m
    };

    static TrackPath make(const TrackSettings& settings);

    bool closed() const { return m_closed; }
    /// Metres, the closing stretch of a closed course included.
    float length() const { return m_length; }
    const std::vector<ds::Vec3>& points() const { return m_points; }
    const std::vector<float>& widths() const { return m_widths; }
    /// The frame at share `at` (0..1) of the length, wrapped on a closed course.
    Frame at(float at) const;
    /// The frame `metres` along the course from its start.
    Frame atDistance(float metres) const;
    /// The centre line with target speeds: `maxSpeed` on straights, and in a bend the speed at
    /// which `cornerGrip` holds the car on it (√(grip · radius)).
    ds::RacingLine racingLine(float maxSpeed, float cornerGrip) const;

private:
    std::vector<ds::Vec3> m_points;
    std::vector<float> m_widths;
    std::vector<float> m_distances;  // arc length at each point
    float m_length = 0.0f;
    bool m_closed = true;
};

}  // namespace scenes
