/*
 * Turns a track's control points into evenly usable samples and answers questions about them.
 * `make` flattens the spline in the ground plane, adds up the distances, and only then applies the
 * height and width profiles, which need the total length. Points, widths and distances share one
 * index, so they must stay the same size. `atDistance` searches the distances and blends two
 * neighbouring samples, while `racingLine` works on the samples directly.
 */
#include "scenes/TrackPath.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Assert.h"
#include "scenes/TrackSettings.h"

namespace scenes {

namespace {

// `racingLine` reaches 5 samples to each side for its bends, so a change here also changes that
// stretch of about 15 m.
constexpr float kSampleSpacing = 3.0f;  // m between samples of the spline

// Gives p1 at t = 0 and p2 at t = 1, so the curve passes through the control points; p0 and p3
// only shape the tangents.
ds::Vec2 catmullRom(const ds::Vec2& p0, const ds::Vec2& p1, const ds::Vec2& p2, const ds::Vec2& p3, float t) {
    const float t2 = t * t;
    const float t3 = t2 * t;
    return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

/// Piecewise linear over the course share, held flat beyond the first and last pair.
float profile(const std::vector<ds::Vec2>& pairs, float at, float fallback) {
    if (pairs.empty()) return fallback;
    if (at <= pairs.front().x) return pairs.front().y;
    // Needs the pairs in ascending x. Between (0.2, 0) and (0.6, 4), 0.3 is a quarter of the way
    // and gives 1. Two pairs at the same x make a step, and exactly there the earlier value holds.
    for (std::size_t i = 1; i < pairs.size(); ++i) {
        if (at <= pairs[i].x) {
            const float span = pairs[i].x - pairs[i - 1].x;
            const float t = span > 0.0f ? (at - pairs[i - 1].x) / span : 1.0f;
            return pairs[i - 1].y + t * (pairs[i].y - pairs[i - 1].y);
        }
    }
    return pairs.back().y;
}

}  // namespace

TrackPath TrackPath::make(const TrackSettings& settings) {
    TrackPath path;
    path.m_closed = settings.closed;
    const std::vector<ds::Vec2>& p = settings.points;
    const std::size_t n = p.size();
    DS_ASSERT(n >= 2, "parseTrack refuses courses with fewer than two points");
    // Takes indices beyond either end. A closed course wraps, and n is added because % keeps the
    // sign: -1 becomes n - 1. An open one repeats its end point.
    const auto point = [&](long i) -> ds::Vec2 {
        if (settings.closed) return p[static_cast<std::size_t>((i % static_cast<long>(n) + static_cast<long>(n)) % static_cast<long>(n))];
        return p[static_cast<std::size_t>(std::clamp(i, 0L, static_cast<long>(n) - 1))];
    };
    std::vector<ds::Vec2> flat;
    const long segments = settings.closed ? static_cast<long>(n) : static_cast<long>(n) - 1;
    for (long s = 0; s < segments; ++s) {
        const ds::Vec2 a = point(s - 1), b = point(s), c = point(s + 1), d = point(s + 2);
        // A 10 m gap gets 4 steps, a very short one still 2. The segment's end is left out because
        // the next segment begins there; an open course therefore adds its last point after the
        // loop.
        const int steps = std::max(2, static_cast<int>(std::ceil(glm::distance(b, c) / kSampleSpacing)));
        for (int k = 0; k < steps; ++k) flat.push_back(catmullRom(a, b, c, d, static_cast<float>(k) / static_cast<float>(steps)));
    }
    if (!settings.closed) flat.push_back(p.back());

    path.m_distances.push_back(0.0f);
    for (std::size_t i = 1; i < flat.size(); ++i) {
        path.m_distances.push_back(path.m_distances.back() + glm::distance(flat[i], flat[i - 1]));
    }
    // The stretch from the last sample back to the first has no entry in the distances; it exists
    // only in the total.
    path.m_length = path.m_distances.back() + (settings.closed ? glm::distance(flat.back(), flat.front()) : 0.0f);
    for (std::size_t i = 0; i < flat.size(); ++i) {
        const float share = path.m_length > 0.0f ? path.m_distances[i] / path.m_length : 0.0f;
        // The plan's second coordinate becomes z. Distances were measured before the height went
        // in, so lengths are horizontal and slopes do not lengthen the course.
        path.m_points.emplace_back(flat[i].x, profile(settings.heightProfile, share, 0.0f), flat[i].y);
        path.m_widths.push_back(profile(settings.widthProfile, share, settings.width));
    }
    return path;
}

TrackPath::Frame TrackPath::atDistance(float metres) const {
    Frame frame;
    const std::size_t n = m_points.size();
    if (n < 2 || m_length <= 0.0f) return frame;
    float d = metres;
    if (m_closed) {
        d = std::fmod(d, m_length);
        // fmod keeps the sign: -10 on a 1000 m course becomes 990.
        if (d < 0.0f) d += m_length;
    } else {
        d = std::clamp(d, 0.0f, m_length);
    }
    // The segment holding d: the last point at or before it.
    const auto it = std::upper_bound(m_distances.begin(), m_distances.end(), d);
    std::size_t i = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, (it - m_distances.begin()) - 1));
    // At the very end of an open course the search lands on the last point. Stepping back one
    // segment keeps j from wrapping to the start, and t comes out as 1.
    if (!m_closed && i >= n - 1) i = n - 2;
    const std::size_t j = (i + 1) % n;
    const float start = m_distances[i];
    // The closing segment ends at the full length, since the first point's own distance is 0.
    const float end = j == 0 ? m_length : m_distances[j];
    const float t = end > start ? std::clamp((d - start) / (end - start), 0.0f, 1.0f) : 0.0f;
    frame.position = glm::mix(m_points[i], m_points[j], t);
    frame.width = m_widths[i] + t * (m_widths[j] - m_widths[i]);
    ds::Vec3 along = m_points[j] - m_points[i];
    along.y = 0.0f;
    frame.forward = glm::length(along) > 1e-6f ? glm::normalize(along) : ds::kForward;
    frame.right = glm::normalize(glm::cross(ds::kUp, frame.forward));
    return frame;
}

TrackPath::Frame TrackPath::at(float share) const { return atDistance(share * m_length); }

ds::RacingLine TrackPath::racingLine(float maxSpeed, float cornerGrip) const {
    const std::size_t n = m_points.size();
    std::vector<ds::RacingLinePoint> line;
    line.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        float speed = maxSpeed;
        // The bend's radius from points ~15 m either side, so sampling noise does not slow the line.
        const std::size_t reach = 5;
        const bool inside = m_closed || (i >= reach && i + reach < n);
        if (inside) {
            // The remainder keeps the unsigned subtraction from going below zero on courses with
            // fewer than 5 samples.
            const ds::Vec3 a = m_points[(i + n - reach % n) % n];
            const ds::Vec3 b = m_points[i];
            const ds::Vec3 c = m_points[(i + reach) % n];
            const ds::Vec2 ab{b.x - a.x, b.z - a.z}, bc{c.x - b.x, c.z - b.z}, ac{c.x - a.x, c.z - a.z};
            const float cross = std::abs(ab.x * bc.y - ab.y * bc.x);
            if (cross > 1e-4f) {
                // The circle through three points has radius abc / (4 · area), and `cross` is
                // twice the area. For (0,0), (10,10), (20,0) that is 4000 / 400 = 10 m; a grip of
                // 10 then allows 10 m/s. Nearly straight triples skip this, as the division would
                // blow up.
                const float radius = glm::length(ab) * glm::length(bc) * glm::length(ac) / (2.0f * cross);
                speed = std::min(maxSpeed, std::sqrt(cornerGrip * radius));
            }
        }
        line.push_back({m_points[i], speed});
    }
    auto made = ds::RacingLine::make(std::move(line), m_closed);
    DS_ASSERT(made.ok(), "a sampled course has distinct points and non-negative speeds");
    return made.ok() ? std::move(made).value() : ds::RacingLine{};
}

}  // namespace scenes
