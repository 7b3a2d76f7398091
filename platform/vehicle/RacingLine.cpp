#include "platform/vehicle/RacingLine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace ds {

namespace {
constexpr float kMinSegmentLength = 1e-4f;  // m
}

Result<RacingLine> RacingLine::make(std::vector<RacingLinePoint> points, bool closed) {
    if (points.size() < 2) {
        return Error{"racing line: needs at least 2 points, got " + std::to_string(points.size())};
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!(points[i].targetSpeed >= 0.0f)) {
            return Error{"racing line: point " + std::to_string(i) + ": targetSpeed must be >= 0"};
        }
        const std::size_t next = i + 1 < points.size() ? i + 1 : 0;
        if (next == 0 && !closed) break;
        if (glm::length(points[next].position - points[i].position) < kMinSegmentLength) {
            return Error{"racing line: points " + std::to_string(i) + " and " + std::to_string(next) +
                         " coincide"};
        }
    }
    return RacingLine(std::move(points), closed);
}

RacingLine::RacingLine(std::vector<RacingLinePoint> points, bool closed)
    : m_points(std::move(points)), m_closed(closed) {
    m_start.resize(m_points.size() + 1);
    float sum = 0.0f;
    for (std::size_t i = 0; i < m_points.size(); ++i) {
        m_start[i] = sum;
        const std::size_t next = (i + 1) % m_points.size();
        if (i + 1 < m_points.size() || m_closed) sum += glm::length(m_points[next].position - m_points[i].position);
    }
    m_start[m_points.size()] = sum;
    m_length = sum;
    m_shortestSegment = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < segmentCount(); ++i) {
        m_longestSegment = std::max(m_longestSegment, m_start[i + 1] - m_start[i]);
        m_shortestSegment = std::min(m_shortestSegment, m_start[i + 1] - m_start[i]);
    }

    const std::size_t segments = segmentCount();
    for (std::size_t first = 0; first < segments; first += kBlockSegments) {
        const std::size_t end = std::min(first + kBlockSegments, segments);
        // The block's segments end at points first .. end (the last one wraps to 0 on a loop).
        auto pointOf = [&](std::size_t i) { return m_points[i % m_points.size()].position; };
        Vec3 low = pointOf(first);
        Vec3 high = low;
        for (std::size_t i = first + 1; i <= end; ++i) {
            low = glm::min(low, pointOf(i));
            high = glm::max(high, pointOf(i));
        }
        Block block;
        block.centre = (low + high) * 0.5f;
        double radius = 0.0;
        for (std::size_t i = first; i <= end; ++i) {
            const Vec3 d = pointOf(i) - block.centre;
            radius = std::max(radius, std::sqrt(static_cast<double>(glm::dot(d, d))));
        }
        block.radius = static_cast<float>(radius);
        m_blocks.push_back(block);
    }
}

double RacingLine::blockBound(std::size_t block, const Vec3& position) const {
    const Block& b = m_blocks[block];
    const Vec3 d = position - b.centre;
    // Short by a margin far above the rounding of nearestOnSegment (about 1e-7 of the
    // coordinates), so a segment passed by on this bound could not have won.
    const double margin = 0.01 + 1e-5 * (std::abs(static_cast<double>(position.x)) +
                                         std::abs(static_cast<double>(position.y)) +
                                         std::abs(static_cast<double>(position.z)) + b.radius);
    return std::sqrt(static_cast<double>(glm::dot(d, d))) - b.radius - margin;
}

template <class Visit>
void RacingLine::forEachRun(std::size_t segment, std::size_t count, Visit&& visit) const {
    while (count > 0) {
        const std::size_t blockEnd = std::min((segment / kBlockSegments + 1) * kBlockSegments, segmentCount());
        const std::size_t take = std::min(count, blockEnd - segment);
        visit(segment, take);
        count -= take;
        segment += take;
        if (segment == segmentCount()) segment = 0;
    }
}

// Inlined into the searches' loops: a call per segment measured cost as much as the arithmetic.
[[gnu::always_inline]] inline float RacingLine::nearestOnSegment(std::size_t segment, const Vec3& position, float& t) const {
    // The same arithmetic as onSegment's position, so the winner's location matches its distance.
    const Vec3& a = m_points[segment].position;
    const Vec3& b = m_points[(segment + 1) % m_points.size()].position;
    const Vec3 ab = b - a;
    t = std::clamp(glm::dot(position - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    const Vec3 offset = position - (a + ab * t);
    return glm::dot(offset, offset);
}

RacingLine::Location RacingLine::nearestAmong(std::size_t first, std::size_t count, const Vec3& position) const {
    struct Best {
        float squared = std::numeric_limits<float>::max();
        std::size_t segment = 0;
        float t = 0.0f;
        bool found = false;
    };
    // In walk order, the first of equals kept.
    const auto scan = [&](std::size_t segment, std::size_t n, Best& best) {
        for (std::size_t s = segment; s < segment + n; ++s) {
            float t = 0.0f;
            const float squared = nearestOnSegment(s, position, t);
            if (squared < best.squared) best = Best{squared, s, t, true};
        }
    };
    // First the run of segments most likely to hold the answer: its nearest distance bounds
    // the answer, so every block whose sphere lies beyond it is passed by unmeasured. The
    // answer stays that of measuring every segment in order. A window's few runs keep their
    // bounds for the second pass, and the likely run's own result stands for scanning it again
    // (a scan keeps the first of equals, so it would pick that run's winner or keep the best).
    constexpr std::size_t kKeptRuns = 32;
    double kept[kKeptRuns];
    std::size_t runs = 0;
    std::size_t likelyFirst = first;
    std::size_t likelyCount = 0;
    double likelyBound = std::numeric_limits<double>::max();
    forEachRun(first, count, [&](std::size_t segment, std::size_t n) {
        const double bound = blockBound(segment / kBlockSegments, position);
        if (runs < kKeptRuns) kept[runs] = bound;
        ++runs;
        if (bound < likelyBound) {
            likelyBound = bound;
            likelyFirst = segment;
            likelyCount = n;
        }
    });
    Best likely;
    scan(likelyFirst, likelyCount, likely);
    Best best;
    std::size_t run = 0;
    forEachRun(first, count, [&](std::size_t segment, std::size_t n) {
        const double limit = static_cast<double>(std::min(likely.squared, best.squared));
        const double bound = run < kKeptRuns ? kept[run] : blockBound(segment / kBlockSegments, position);
        ++run;
        if (bound > 0.0 && bound * bound > limit) return;
        if (segment == likelyFirst && n == likelyCount) {
            if (likely.found && likely.squared < best.squared) best = likely;
            return;
        }
        scan(segment, n, best);
    });
    return best.found ? onSegment(best.segment, best.t) : Location{};
}

std::size_t RacingLine::segmentCount() const {
    if (m_points.size() < 2) return 0;
    return m_closed ? m_points.size() : m_points.size() - 1;
}

float RacingLine::wrap(float distance) const {
    if (m_length <= 0.0f) return 0.0f;
    if (!m_closed) return std::clamp(distance, 0.0f, m_length);
    float d = std::fmod(distance, m_length);
    if (d < 0.0f) d += m_length;
    if (d >= m_length) d = 0.0f;
    return d;
}

std::size_t RacingLine::segmentAt(float distance) const {
    // The last segment whose start is at or before `distance`.
    const auto it = std::upper_bound(m_start.begin(), m_start.begin() + static_cast<std::ptrdiff_t>(segmentCount()),
                                     distance);
    const auto index = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, (it - m_start.begin()) - 1));
    return std::min(index, segmentCount() - 1);
}

RacingLine::Location RacingLine::onSegment(std::size_t segment, float t) const {
    const RacingLinePoint& a = m_points[segment];
    const RacingLinePoint& b = m_points[(segment + 1) % m_points.size()];
    const float segmentLength = m_start[segment + 1] - m_start[segment];
    Location location;
    location.position = a.position + (b.position - a.position) * t;
    location.direction = (b.position - a.position) / segmentLength;
    location.targetSpeed = a.targetSpeed + (b.targetSpeed - a.targetSpeed) * t;
    location.distance = m_start[segment] + segmentLength * t;
    return location;
}

RacingLine::Location RacingLine::at(float distance) const {
    if (segmentCount() == 0) return {};
    const float d = wrap(distance);
    const std::size_t segment = segmentAt(d);
    const float segmentLength = m_start[segment + 1] - m_start[segment];
    return onSegment(segment, std::clamp((d - m_start[segment]) / segmentLength, 0.0f, 1.0f));
}

RacingLine::Location RacingLine::nearest(const Vec3& position) const {
    if (segmentCount() == 0) return {};
    return nearestAmong(0, segmentCount(), position);
}

RacingLine::Location RacingLine::nearest(const Vec3& position, float hintDistance, float window) const {
    if (segmentCount() == 0) return {};
    if (window * 2.0f >= m_length) return nearest(position);
    const Window segments = windowAround(hintDistance, window);
    return nearestAmong(segments.first, segments.count, position);
}

RacingLine::Window RacingLine::windowByWalk(float hintDistance, float window) const {
    // The segments that overlap [hint - window, hint + window], wrapping on a loop.
    const float from = hintDistance - window;
    const std::size_t first = segmentAt(wrap(from));
    float covered = -(wrap(from) - m_start[first]);
    std::size_t count = 0;
    for (std::size_t segment = first; count < segmentCount() && covered <= 2.0f * window;) {
        ++count;
        covered += m_start[segment + 1] - m_start[segment];
        if (segment + 1 < segmentCount()) {
            ++segment;
        } else if (m_closed) {
            segment = 0;
        } else {
            break;
        }
    }
    return {first, count};
}

RacingLine::Window RacingLine::windowAround(float hintDistance, float window) const {
    // The walk's count, found by a binary search of the arc lengths instead of a walk over a
    // hundred segments. The walk adds up the lengths in float; its sum after k segments differs
    // from the exact arc (in double) by at most about 2^-24 of each term and partial sum, bounded
    // here four times over. Where the window's end falls within that bound of a segment's end the
    // two could disagree, and the walk decides.
    const float span = 2.0f * window;
    const std::size_t segments = segmentCount();
    if (segments == 0 || !(span >= 0.0f) || !std::isfinite(hintDistance)) return windowByWalk(hintDistance, window);
    const float from = wrap(hintDistance - window);
    const std::size_t first = segmentAt(from);
    const std::size_t most = m_closed ? segments : segments - first;
    const auto covered = [&](std::size_t k) {
        const std::size_t end = first + k;
        const double arc = end <= segments ? static_cast<double>(m_start[end])
                                           : static_cast<double>(m_start[segments]) + static_cast<double>(m_start[end - segments]);
        return arc - static_cast<double>(from);
    };
    // The fewest segments that cover more than the span, or all there are: searched among the
    // few that even the shortest segments would need.
    std::size_t low = 1;
    std::size_t high = most;
    if (const double fill = static_cast<double>(span) / static_cast<double>(m_shortestSegment) + 3.0;
        fill < static_cast<double>(most)) {
        high = static_cast<std::size_t>(fill);
    }
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (covered(mid) > static_cast<double>(span)) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    const std::size_t count = low;
    const double rounding = 4.0 * 0x1p-24 * static_cast<double>(count + 2) *
                            (static_cast<double>(span) + static_cast<double>(m_longestSegment) + 1.0);
    // The walk took every segment before the last (its sum never above the span), and stopped
    // after the last (its sum above the span, or no segment left).
    const bool before = count == 1 || covered(count - 1) <= static_cast<double>(span) - rounding;
    const bool after = count == most || covered(count) > static_cast<double>(span) + rounding;
    if (!before || !after) return windowByWalk(hintDistance, window);
    return {first, count};
}

float RacingLine::forwardDistance(float from, float to) const {
    if (!m_closed) return to - from;
    return wrap(to - from);
}

template <typename Visit>
void RacingLine::visitPointsAhead(float distance, float span, Visit&& visit) const {
    // Walking forward from the segment after `distance`.
    const float start = wrap(distance);
    std::size_t segment = segmentAt(start);
    float travelled = m_start[segment + 1] - start;
    while (travelled <= span) {
        const std::size_t point = (segment + 1) % m_points.size();
        if (!m_closed && point == 0) break;
        visit(m_points[point].targetSpeed, travelled);
        if (segment + 1 < segmentCount()) {
            ++segment;
        } else if (m_closed) {
            segment = 0;
        } else {
            break;
        }
        travelled += m_start[segment + 1] - m_start[segment];
    }
}

float RacingLine::lowestTargetSpeed(float distance, float span) const {
    if (segmentCount() == 0) return 0.0f;
    float lowest = std::min(at(distance).targetSpeed, at(distance + span).targetSpeed);
    visitPointsAhead(distance, span, [&](float target, float) { lowest = std::min(lowest, target); });
    return lowest;
}

float RacingLine::brakingSpeed(float distance, float span, float deceleration, float scale, float ceiling) const {
    float fastest = std::numeric_limits<float>::infinity();
    if (segmentCount() == 0) return fastest;
    const auto allow = [&](float target, float ahead) {
        if (target >= ceiling) return;
        const float slow = scale * target;
        fastest = std::min(fastest, std::sqrt(slow * slow + 2.0f * deceleration * std::max(ahead, 0.0f)));
    };
    allow(at(distance).targetSpeed, 0.0f);
    visitPointsAhead(distance, span, allow);
    return fastest;
}

}  // namespace ds
