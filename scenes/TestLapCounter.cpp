/*
 * Sums a car's signed steps between successive nearest points on a closed racing line and records
 * a time for each full length covered past the start line. Nothing is counted until setCourse has
 * given a line and `car` is set; the first call after that only locates the car.
 */
#include "scenes/TestLapCounter.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace scenes {

DS_DEFINE_COMPONENT(TestLapCounter, ds::Component)

namespace {
constexpr float kSearchWindow = 40.0f;  // m, far more than a car moves in a step
}

void TestLapCounter::describe(ds::TypeBuilder<TestLapCounter>& t) {
    t.field("car", &TestLapCounter::car).field("lapCount", &TestLapCounter::lapCount);
}

void TestLapCounter::setCourse(ds::RacingLine line, float startLineDistance) {
    m_line = std::move(line);
    m_startLine = startLineDistance;
    m_located = false;
}

void TestLapCounter::onStart() {
    m_lapTimes.reserve(16);
    onPhysicsStep();
}

void TestLapCounter::onPhysicsStep() {
    const ds::SceneObject* followed = car.get();
    if (followed == nullptr || m_line.empty()) return;
    const ds::Vec3 position = followed->transform().position();
    if (!m_located) {
        m_lastDistance = m_line.nearest(position).distance;
        // Start with the (negative) distance still to go to the start line.
        m_progress = -m_line.forwardDistance(m_lastDistance, m_startLine);
        // On a 400 m line starting at 25, a car at 10 gets -15; one at 30 gets -395, which becomes
        // +5, already past the line.
        if (m_progress < -m_line.length() * 0.5f) m_progress += m_line.length();
        m_located = true;
        return;
    }
    ++m_steps;
    const float distance = m_line.nearest(position, m_lastDistance, kSearchWindow).distance;
    float step = m_line.forwardDistance(m_lastDistance, distance);
    if (step > m_line.length() * 0.5f) step -= m_line.length();  // moved backwards
    m_lastDistance = distance;
    m_progress += step;
    // lapCount never falls, so ground lost in reverse must be driven again before the next lap
    // counts.
    while (m_progress >= m_line.length() * static_cast<float>(lapCount + 1)) {
        ++lapCount;
        m_lapTimes.push_back(static_cast<double>(m_steps) * engine().time().fixedDeltaTime());
    }
}

}  // namespace scenes
