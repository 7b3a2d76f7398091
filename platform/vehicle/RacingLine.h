#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Result.h"

namespace ds {

namespace detail {
/// A vector that copies share: filled while one line owns it (at construction), read-only once
/// the line is copied. A course's line is held by its track, its race rules and every rival that
/// follows it; one copy of the points serves them all.
template <class T>
class SharedVector {
public:
    SharedVector() = default;
    explicit SharedVector(std::vector<T>&& items) : m_items(std::make_shared<std::vector<T>>(std::move(items))) {}

    std::size_t size() const { return m_items ? m_items->size() : 0; }
    bool empty() const { return size() == 0; }
    const T* data() const { return m_items ? m_items->data() : nullptr; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size(); }
    const T& operator[](std::size_t i) const { return (*m_items)[i]; }
    operator std::span<const T>() const { return {data(), size()}; }

    // Filling, before the line is first copied.
    T& operator[](std::size_t i) { return (*own())[i]; }
    void resize(std::size_t n) { own()->resize(n); }
    void push_back(const T& item) { own()->push_back(item); }

private:
    std::vector<T>* own() {
        if (!m_items) m_items = std::make_shared<std::vector<T>>();
        return m_items.get();
    }
    std::shared_ptr<std::vector<T>> m_items;
};
}  // namespace detail

/// A point of a racing line: where to drive and how fast.
struct RacingLinePoint {
    Vec3 position{0.0f};
    float targetSpeed = 0.0f;  ///< m/s
};

/// The line a driver follows: a poly-line of points with a target speed each, open or closed
/// (the last point joins the first). Distances are arc lengths along it in metres from point 0.
/// Plain data: the autopilot and the AI cars' course followers each keep a copy, and copies share
/// the points. Queries do not allocate.
class RacingLine {
public:
    /// Where a query landed on the line.
    struct Location {
        float distance = 0.0f;  ///< m along the line
        Vec3 position{0.0f};
        Vec3 direction{0.0f, 0.0f, 1.0f};  ///< unit tangent of the segment
        float targetSpeed = 0.0f;          ///< m/s, interpolated between the segment's ends
    };

    RacingLine() = default;
    /// Refused when there are fewer than two points, two consecutive points coincide or a target
    /// speed is negative.
    static Result<RacingLine> make(std::vector<RacingLinePoint> points, bool closed);

    bool closed() const { return m_closed; }
    bool empty() const { return m_points.empty(); }
    std::span<const RacingLinePoint> points() const { return m_points; }
    /// Total length in metres (with the closing segment of a closed line).
    float length() const { return m_length; }

    /// The location at `distance`: wrapped onto the loop of a closed line, clamped to the ends of
    /// an open one.
    Location at(float distance) const;
    /// The point of the line nearest to `position`.
    Location nearest(const Vec3& position) const;
    /// The nearest point among the segments within `window` metres of `hintDistance`, so a car on
    /// a course that passes close to itself keeps to its own stretch.
    Location nearest(const Vec3& position, float hintDistance, float window) const;
    /// Metres from `from` forward to `to`: on a closed line in [0, length), on an open one `to - from`.
    float forwardDistance(float from, float to) const;
    /// The segments a windowed search measures: `count` of them from `first` on (wrapping on a
    /// loop), those that overlap [hint - window, hint + window].
    struct Window {
        std::size_t first = 0;
        std::size_t count = 0;
    };
    Window windowAround(float hintDistance, float window) const;
    /// The same, found by walking the segments one by one and adding up their lengths: the
    /// reference `windowAround` must agree with.
    Window windowByWalk(float hintDistance, float window) const;
    /// The lowest target speed over the stretch [distance, distance + span] (m/s).
    float lowestTargetSpeed(float distance, float span) const;
    /// The fastest a car at `distance` may go and still slow, braking at `deceleration` (m/s²), to
    /// `scale` × the target speed of every point within `span` metres ahead whose target is below
    /// `ceiling` (m/s): a point d metres on with target s allows sqrt((scale·s)² + 2·deceleration·d).
    /// +infinity when no such point lies within the stretch.
    float brakingSpeed(float distance, float span, float deceleration, float scale, float ceiling) const;

private:
    RacingLine(std::vector<RacingLinePoint> points, bool closed);
    /// Calls `visit(targetSpeed, ahead)` for every point after `distance` within `span` metres.
    template <typename Visit>
    void visitPointsAhead(float distance, float span, Visit&& visit) const;
    std::size_t segmentCount() const;
    Location onSegment(std::size_t segment, float t) const;
    /// Squared distance from `position` to the segment; `t` gets the nearest point's fraction.
    float nearestOnSegment(std::size_t segment, const Vec3& position, float& t) const;
    float wrap(float distance) const;
    std::size_t segmentAt(float distance) const;

    /// A lower bound of the distance from `position` to every segment of the block (may be
    /// negative: inside its sphere).
    double blockBound(std::size_t block, const Vec3& position) const;
    /// Calls visit(first, count) for the runs of `count` segments from `segment` on (wrapping
    /// on a loop), each run within one block.
    template <class Visit>
    void forEachRun(std::size_t segment, std::size_t count, Visit&& visit) const;
    /// The nearest point of those segments, as measuring each in turn would find it.
    Location nearestAmong(std::size_t first, std::size_t count, const Vec3& position) const;

    // A sphere round each run of kBlockSegments segments, so the nearest-point searches pass
    // most of a long course by without measuring each segment.
    static constexpr std::size_t kBlockSegments = 8;
    struct Block {
        Vec3 centre{0.0f};
        float radius = 0.0f;
    };

    detail::SharedVector<RacingLinePoint> m_points;
    detail::SharedVector<Block> m_blocks;
    detail::SharedVector<float> m_start;  // arc length at each point
    float m_length = 0.0f;
    float m_longestSegment = 0.0f;   // m, the longest difference of consecutive arc lengths
    float m_shortestSegment = 0.0f;  // m, the shortest
    bool m_closed = false;
};

}  // namespace ds
