#pragma once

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

}  // namespace app
