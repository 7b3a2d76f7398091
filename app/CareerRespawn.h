#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

#include <glm/geometric.hpp>

#include "platform/vehicle/CourseTracker.h"
#include "platform/vehicle/RacingLine.h"

namespace app {

/// When the career's driver presses the respawn button, as a player would: the car has made less
/// than `kStuckProgress` m of progress along the course in `kStuckSeconds`, or it is under the
/// road (fallen off a raised stretch) and has made none for `kFallenSeconds`.
class CareerRespawn {
public:
    // A car that has made less progress along the course than this in that long is not racing
    // any more: the slowest bend is taken at over 10 m/s, and the autopilot backs out of a jam in
    // seconds.
    static constexpr float kStuckProgress = 60.0f;  // m
    static constexpr double kStuckSeconds = 10.0;
    // On the ground below a raised road the autopilot would follow the course at the foot of the
    // road's side to the end; it is put back at once.
    static constexpr double kFallenSeconds = 2.0;

    explicit CareerRespawn(double start) : m_since(start) {}

    /// `progress`: m along the course driven so far; `below`: whether the car is under the road
    /// where it is; `now`: game seconds. True when the button is due: press it, then `pressed`.
    bool due(float progress, bool below, double now) {
        if (progress - m_mark > kStuckProgress && !below) {
            m_mark = progress;
            m_since = now;
            return false;
        }
        return now - m_since > (below ? kFallenSeconds : kStuckSeconds);
    }

    /// The car was put back: its progress is counted afresh from here.
    void pressed(float progress, double now) {
        m_mark = progress;
        m_since = now;
    }

private:
    float m_mark = 0.0f;
    double m_since;
};

/// Nearest-point questions about one racing line, the last few answers kept: a headless race's
/// watch and its respawn watch ask the same question of the player's car in one frame. A kept
/// answer is returned only for the very same question, so it is the answer asking would give.
class LineQueries {
public:
    explicit LineQueries(ds::RacingLine line) : m_line(std::move(line)) {}

    const ds::RacingLine& line() const { return m_line; }
    ds::RacingLine::Location nearest(const ds::Vec3& at) { return ask(at, false, 0.0f, 0.0f); }
    ds::RacingLine::Location nearest(const ds::Vec3& at, float hint, float window) { return ask(at, true, hint, window); }

private:
    struct Answer {
        bool kept = false;
        ds::Vec3 at{0.0f};
        bool hinted = false;
        float hint = 0.0f;
        float window = 0.0f;
        ds::RacingLine::Location location;
    };

    ds::RacingLine::Location ask(const ds::Vec3& at, bool hinted, float hint, float window) {
        for (const Answer& a : m_answers) {
            if (a.kept && a.at == at && a.hinted == hinted && a.hint == hint && a.window == window) return a.location;
        }
        Answer& slot = m_answers[m_next];
        m_next = (m_next + 1) % m_answers.size();
        slot = Answer{true, at, hinted, hint, window, hinted ? m_line.nearest(at, hint, window) : m_line.nearest(at)};
        return slot.location;
    }

    ds::RacingLine m_line;
    std::array<Answer, 8> m_answers{};
    std::size_t m_next = 0;
};

/// Follows the player's car along the course frame by frame and says when `CareerRespawn`'s rule
/// wants the respawn button. Shared by the career and `race`, so a headless race puts a stranded
/// car back the way the career does.
class RespawnWatch {
public:
    static constexpr float kProgressWindow = 60.0f;  // m of course searched round the car's last place
    // A car this far under the road where it is has fallen off a raised stretch of it.
    static constexpr float kBelowRoad = 2.0f;  // m

    /// `line` outlives the watch.
    RespawnWatch(LineQueries& line, double start) : m_line(line), m_rule(start) {}

    /// `at`: the car's position this frame; `now`: game seconds. True when the button is due:
    /// press it, then `pressed`.
    bool due(const ds::Vec3& at, double now) {
        if (m_line.line().empty()) return false;
        ds::RacingLine::Location here =
            m_lineAt ? m_line.nearest(at, *m_lineAt, kProgressWindow) : m_line.nearest(at);
        if (glm::length(here.position - at) > kProgressWindow) {
            // Put back by a respawn: found afresh, the jump no progress.
            here = m_line.nearest(at);
        } else if (m_lineAt) {
            m_progress += ds::CourseTracker::signedStep(m_line.line(), *m_lineAt, here.distance);
        }
        m_lineAt = here.distance;
        const bool below = at.y < here.position.y - kBelowRoad;
        return m_rule.due(m_progress, below, now);
    }

    void pressed(double now) { m_rule.pressed(m_progress, now); }

private:
    LineQueries& m_line;
    CareerRespawn m_rule;
    std::optional<float> m_lineAt;
    float m_progress = 0.0f;
};

}  // namespace app
