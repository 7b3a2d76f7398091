#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

#include "platform/vehicle/RacingLine.h"

namespace ds {
namespace {

/// A 10 × 20 m rectangle, anticlockwise from the origin: 60 m round; speeds 10, 20, 5, 15.
RacingLine square(bool closed) {
    auto made = RacingLine::make({{{0, 0, 0}, 10}, {{0, 0, 20}, 20}, {{-10, 0, 20}, 5}, {{-10, 0, 0}, 15}}, closed);
    EXPECT_TRUE(made.ok());
    return std::move(made).value();
}

TEST(RacingLineTest, RefusesLinesItCannotFollow) {
    const struct {
        const char* name;
        std::vector<RacingLinePoint> points;
        bool closed;
        const char* message;
    } rows[] = {
        {"one point", {{{0, 0, 0}, 1}}, false, "at least 2 points, got 1"},
        {"repeated point", {{{0, 0, 0}, 1}, {{0, 0, 0}, 1}}, false, "points 0 and 1 coincide"},
        {"closing onto itself", {{{0, 0, 0}, 1}, {{0, 0, 5}, 1}, {{0, 0, 0}, 1}}, true, "points 2 and 0 coincide"},
        {"negative speed", {{{0, 0, 0}, 1}, {{0, 0, 5}, -2}}, false, "point 1: targetSpeed must be >= 0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto made = RacingLine::make(row.points, row.closed);
        ASSERT_FALSE(made.ok());
        EXPECT_THAT(made.error().message, testing::HasSubstr(row.message));
    }
    // An open line may end where it began.
    EXPECT_TRUE(RacingLine::make({{{0, 0, 0}, 1}, {{0, 0, 5}, 1}, {{0, 0, 0}, 1}}, false).ok());
}

// A course's line is held by its track, its race rules and each rival: copies share one set of
// points and answer as the original does, and the empty line stays usable.
TEST(RacingLineTest, CopiesShareThePointsAndAnswerAlike) {
    const RacingLine line = square(true);
    RacingLine copy;
    EXPECT_TRUE(copy.empty());
    EXPECT_TRUE(copy.points().empty());
    copy = line;
    EXPECT_EQ(copy.points().data(), line.points().data());
    const Vec3 probe{-3.0f, 0.0f, 12.0f};
    EXPECT_EQ(copy.nearest(probe).distance, line.nearest(probe).distance);
    EXPECT_EQ(copy.at(33.0f).position, line.at(33.0f).position);
    EXPECT_EQ(copy.length(), line.length());
}

TEST(RacingLineTest, PlacesDistancesOnTheLine) {
    const RacingLine loop = square(true);
    const RacingLine open = square(false);
    EXPECT_FLOAT_EQ(loop.length(), 60.0f);
    EXPECT_FLOAT_EQ(open.length(), 50.0f);
    const struct {
        const char* name;
        const RacingLine* line;
        float distance;
        Vec3 position, direction;
        float speed;
    } rows[] = {
        {"middle of the first side", &loop, 10, {0, 0, 10}, {0, 0, 1}, 15},
        {"on the top", &loop, 25, {-5, 0, 20}, {-1, 0, 0}, 12.5f},
        {"closing side", &loop, 55, {-5, 0, 0}, {1, 0, 0}, 12.5f},
        {"past the end wraps", &loop, 70, {0, 0, 10}, {0, 0, 1}, 15},
        {"before the start wraps", &loop, -5, {-5, 0, 0}, {1, 0, 0}, 12.5f},
        {"open: clamped at the end", &open, 80, {-10, 0, 0}, {0, 0, -1}, 15},
        {"open: clamped at the start", &open, -3, {0, 0, 0}, {0, 0, 1}, 10},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const RacingLine::Location at = row.line->at(row.distance);
        EXPECT_NEAR(glm::length(at.position - row.position), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::length(at.direction - row.direction), 0.0f, 1e-4f);
        EXPECT_NEAR(at.targetSpeed, row.speed, 1e-4f);
    }
}

TEST(RacingLineTest, NearestPointAndTheWindowAroundAHint) {
    const RacingLine loop = square(true);
    const RacingLine::Location right = loop.nearest({2, 1, 12});
    EXPECT_NEAR(right.distance, 12.0f, 1e-4f);
    const RacingLine::Location corner = loop.nearest({3, 0, 25});
    EXPECT_NEAR(corner.distance, 20.0f, 1e-4f);
    // Halfway between the two long sides: the hint keeps the search on its own side.
    EXPECT_NEAR(loop.nearest({-5, 0, 10}, 40.0f, 8.0f).distance, 40.0f, 1e-4f);
    EXPECT_NEAR(loop.nearest({-5, 0, 10}, 10.0f, 8.0f).distance, 10.0f, 1e-4f);
    // A window round the seam searches both sides of it.
    EXPECT_NEAR(loop.nearest({-1, 0, -1}, 1.0f, 5.0f).distance, 59.0f, 1e-4f);
}

/// A serpentine of 2 m steps: 60 m straights joined by hairpins 6 m across, so the course runs
/// past itself again and again, with a climb so no two stretches are level.
std::vector<RacingLinePoint> serpentine() {
    std::vector<RacingLinePoint> points;
    float z = 0.0f;
    for (int row = 0; row < 8; ++row) {
        const float direction = row % 2 == 0 ? 1.0f : -1.0f;
        for (int i = 0; i < 30; ++i) {
            const float x = direction > 0.0f ? 2.0f * static_cast<float>(i) : 60.0f - 2.0f * static_cast<float>(i);
            points.push_back({{x, 0.05f * static_cast<float>(points.size()), z}, 10.0f});
        }
        const float cx = direction > 0.0f ? 60.0f : 0.0f;
        for (int k = 0; k < 6; ++k) {
            const float a = 3.14159265f * static_cast<float>(k) / 6.0f;
            points.push_back({{cx + direction * 3.0f * std::sin(a), 0.05f * static_cast<float>(points.size()),
                               z + 3.0f - 3.0f * std::cos(a)},
                              10.0f});
        }
        z += 6.0f;
    }
    return points;
}

TEST(RacingLineTest, NearestSearchesFindWhatAFullScanFinds) {
    // The searches pass whole stretches by; whatever they pass must have been farther. Checked
    // against a scan of every segment in double precision, open and closed, with and without a
    // window, for points on, beside and far off the course.
    const std::vector<RacingLinePoint> points = serpentine();
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "open");
        const RacingLine line = RacingLine::make(points, closed).value();
        const std::size_t n = points.size();
        const std::size_t segments = closed ? n : n - 1;
        std::vector<double> start(segments + 1, 0.0);
        for (std::size_t i = 0; i < segments; ++i) {
            start[i + 1] = start[i] + glm::length(glm::dvec3(points[(i + 1) % n].position) - glm::dvec3(points[i].position));
        }
        // Nearest distance from p over segments whose arc overlaps [from, to] (everything when from > to).
        auto scan = [&](const Vec3& p, double from, double to) {
            double best = 1e300;
            for (std::size_t i = 0; i < segments; ++i) {
                if (from <= to) {
                    bool overlaps = false;
                    for (const double shift : {-start[segments], 0.0, start[segments]}) {
                        if (!closed && shift != 0.0) continue;
                        overlaps = overlaps || (start[i + 1] + shift >= from && start[i] + shift <= to);
                    }
                    if (!overlaps) continue;
                }
                const glm::dvec3 a(points[i].position);
                const glm::dvec3 ab = glm::dvec3(points[(i + 1) % n].position) - a;
                const double t = std::clamp(glm::dot(glm::dvec3(p) - a, ab) / glm::dot(ab, ab), 0.0, 1.0);
                best = std::min(best, glm::length(glm::dvec3(p) - (a + ab * t)));
            }
            return best;
        };
        int probes = 0;
        for (float x = -20.0f; x <= 80.0f; x += 7.3f) {
            for (float z = -10.0f; z <= 60.0f; z += 2.9f) {
                const Vec3 p{x, 0.4f * z, z};
                const RacingLine::Location found = line.nearest(p);
                EXPECT_NEAR(glm::length(p - found.position), scan(p, 1.0, 0.0), 1e-3) << x << ", " << z;
                // A window round the spot nearest the point, as a car tracking its place asks.
                const double from = found.distance - 20.0;
                const RacingLine::Location windowed = line.nearest(p, found.distance, 20.0f);
                EXPECT_NEAR(glm::length(p - windowed.position), scan(p, from, from + 40.0), 1e-3) << x << ", " << z;
                ++probes;
            }
        }
        EXPECT_GT(probes, 300);
    }
}

TEST(RacingLineTest, ForwardDistancesAndTheSlowestStretchAhead) {
    const RacingLine loop = square(true);
    EXPECT_FLOAT_EQ(loop.forwardDistance(50.0f, 10.0f), 20.0f);
    EXPECT_FLOAT_EQ(loop.forwardDistance(10.0f, 50.0f), 40.0f);
    EXPECT_FLOAT_EQ(square(false).forwardDistance(30.0f, 10.0f), -20.0f);
    // 10 → 20 m/s up the first side, 5 at the far corner, 15 at the last.
    EXPECT_FLOAT_EQ(loop.lowestTargetSpeed(0.0f, 10.0f), 10.0f);
    EXPECT_FLOAT_EQ(loop.lowestTargetSpeed(15.0f, 20.0f), 5.0f);
    EXPECT_FLOAT_EQ(loop.lowestTargetSpeed(35.0f, 2.0f), 7.5f);  // between points: the nearer end
    EXPECT_FLOAT_EQ(loop.lowestTargetSpeed(55.0f, 10.0f), 10.0f);  // over the seam
}

TEST(RacingLineTest, BrakingSpeedIsTheTightestBrakingEnvelopeAhead) {
    const RacingLine loop = square(true);
    const float none = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        bool closed;
        float distance, span, scale, ceiling, expected;
    } rows[] = {
        // At 15 m: 17.5 m/s here, 20 at 5 m on, 5 at 15 m on; braking at 2 m/s².
        {"the slow corner binds", true, 15, 20, 1, 100, std::sqrt(25.0f + 60.0f)},
        {"targets at the ceiling are no limit", true, 15, 20, 1, 16, std::sqrt(25.0f + 60.0f)},
        {"the scale applies to the target, not the braking", true, 15, 20, 2, 100, std::sqrt(100.0f + 60.0f)},
        {"here binds when nothing ahead is slower", true, 15, 3, 1, 100, 17.5f},
        {"nothing under the ceiling within the span", true, 15, 3, 1, 16, none},
        {"over the seam", true, 55, 10, 1, 100, std::sqrt(100.0f + 20.0f)},
        // Closed, the 10 m/s start would bind 15 m on.
        {"an open line stops at its end", false, 45, 30, 1, 12, none},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const RacingLine line = row.closed ? loop : square(false);
        EXPECT_FLOAT_EQ(line.brakingSpeed(row.distance, row.span, 2.0f, row.scale, row.ceiling), row.expected);
    }
}

}  // namespace
}  // namespace ds
