#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/vehicle/RacingLine.h"

namespace ds {
class SceneObject;
}

namespace scenes {

/// A lap counter for tests and benchmarks on a closed course: follows a car's progress along the
/// racing line every physics step and records the game time each time the car has covered one
/// more lap past the start line. Driving backwards undoes progress, so a lap cannot be gained by
/// reversing over the line. (The game's own lap rules belong to the tracks.)
class TestLapCounter : public ds::Component {
    DS_COMPONENT(TestLapCounter)
public:
    ds::Ref<ds::SceneObject> car;
    int lapCount = 0;

    /// `startLineDistance`: metres along `line` of the start and finish line.
    void setCourse(ds::RacingLine line, float startLineDistance);
    /// Game time (s) at each completed lap, counted in physics steps from the counter's start.
    const std::vector<double>& lapTimes() const { return m_lapTimes; }
    /// Metres driven along the line since the start (negative before reaching the start line).
    float progress() const { return m_progress; }

    static void describe(ds::TypeBuilder<TestLapCounter>& t);

protected:
    void onStart() override;
    void onPhysicsStep() override;

private:
    ds::RacingLine m_line;
    float m_startLine = 0.0f;
    float m_lastDistance = 0.0f;
    float m_progress = 0.0f;
    bool m_located = false;
    std::uint64_t m_steps = 0;
    std::vector<double> m_lapTimes;
};

}  // namespace scenes
