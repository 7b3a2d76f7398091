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

bool RacingLine::blockIsFarther(std::size_t segment, const Vec3& position, float bestSquared) const {
    const Block& block = m_blocks[segment / kBlockSegments];
    const Vec3 d = position - block.centre;
    // A lower bound of every segment's distance, short by a margin far above the rounding of
    // nearestOnSegment (about 1e-7 of the coordinates), so a segment passed by could not have won.
    const double margin = 0.01 + 1e-5 * (std::abs(static_cast<double>(position.x)) +
                                         std::abs(static_cast<double>(position.y)) +
                                         std::abs(static_cast<double>(position.z)) + block.radius);
    const double bound = std::sqrt(static_cast<double>(glm::dot(d, d))) - block.radius - margin;
    return bound > 0.0 && bound * bound > static_cast<double>(bestSquared);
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

float RacingLine::nearestOnSegment(std::size_t segment, const Vec3& position, float& t) const {
    // The same arithmetic as onSegment's position, so the winner's location matches its distance.
    const Vec3& a = m_points[segment].position;
    const Vec3& b = m_points[(segment + 1) % m_points.size()].position;
    const Vec3 ab = b - a;
    t = std::clamp(glm::dot(position - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    const Vec3 offset = position - (a + ab * t);
    return glm::dot(offset, offset);
}

RacingLine::Location RacingLine::nearest(const Vec3& position) const {
    if (segmentCount() == 0) return {};
    float bestSquared = std::numeric_limits<float>::max();
    std::size_t bestSegment = 0;
    float bestT = 0.0f;
    bool found = false;
    for (std::size_t s = 0; s < segmentCount(); ++s) {
        if (s % kBlockSegments == 0 && found && blockIsFarther(s, position, bestSquared)) {
            s += kBlockSegments - 1;
            continue;
        }
        float t = 0.0f;
        const float squared = nearestOnSegment(s, position, t);
        if (squared < bestSquared) {
            bestSquared = squared;
            bestSegment = s;
            bestT = t;
            found = true;
        }
    }
    return found ? onSegment(bestSegment, bestT) : Location{};
}

RacingLine::Location RacingLine::nearest(const Vec3& position, float hintDistance, float window) const {
    if (segmentCount() == 0) return {};
    if (window * 2.0f >= m_length) return nearest(position);
    float bestSquared = std::numeric_limits<float>::max();
    std::size_t bestSegment = 0;
    float bestT = 0.0f;
    bool found = false;
    // Walk the segments that overlap [hint - window, hint + window], wrapping on a loop.
    const float from = hintDistance - window;
    std::size_t segment = segmentAt(wrap(from));
    float covered = -(wrap(from) - m_start[segment]);
    // Whether the block being walked through is known to lose, decided on entering it.
    std::size_t decidedBlock = m_blocks.size();
    bool passing = false;
    for (std::size_t visited = 0; visited < segmentCount() && covered <= 2.0f * window; ++visited) {
        if (const std::size_t block = segment / kBlockSegments; block != decidedBlock) {
            decidedBlock = block;
            passing = found && blockIsFarther(segment, position, bestSquared);
        }
        if (!passing) {
            float t = 0.0f;
            const float squared = nearestOnSegment(segment, position, t);
            if (squared < bestSquared) {
                bestSquared = squared;
                bestSegment = segment;
                bestT = t;
                found = true;
            }
        }
        covered += m_start[segment + 1] - m_start[segment];
        if (segment + 1 < segmentCount()) {
            ++segment;
        } else if (m_closed) {
            segment = 0;
        } else {
            break;
        }
    }
    return found ? onSegment(bestSegment, bestT) : Location{};
}

float RacingLine::forwardDistance(float from, float to) const {
    if (!m_closed) return to - from;
    return wrap(to - from);
}

float RacingLine::lowestTargetSpeed(float distance, float span) const {
    if (segmentCount() == 0) return 0.0f;
    float lowest = at(distance).targetSpeed;
    lowest = std::min(lowest, at(distance + span).targetSpeed);
    // Every point within the stretch, walking forward from the segment after `distance`.
    const float start = wrap(distance);
    std::size_t segment = segmentAt(start);
    float travelled = m_start[segment + 1] - start;
    while (travelled <= span) {
        const std::size_t point = (segment + 1) % m_points.size();
        if (!m_closed && point == 0) break;
        lowest = std::min(lowest, m_points[point].targetSpeed);
        if (segment + 1 < segmentCount()) {
            ++segment;
        } else if (m_closed) {
            segment = 0;
        } else {
            break;
        }
        travelled += m_start[segment + 1] - m_start[segment];
    }
    return lowest;
}

}  // namespace ds
