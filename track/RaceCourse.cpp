/*
 * Measures how far each car has driven along the racing line, and finishes computer cars while the
 * finish line is hidden. Each physics step measures the player and the active rivals, then
 * compares the rivals with the race length. A car's distance is its start offset plus its
 * tracker's driven metres, and the queries all build on that sum. Until setCourse supplies a
 * course, nothing is measured.
 */
#include "track/RaceCourse.h"

#include <algorithm>
#include <cmath>

#include "ai/AiCarContrtoller.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "track/RaceReport.h"
#include "track/CarFinishLine.h"
#include "track/Checking_CAR.h"

namespace game {

DS_DEFINE_COMPONENT(RaceCourse, ds::Component)

void RaceCourse::describe(ds::TypeBuilder<RaceCourse>& t) {
    t.field("startDistance", &RaceCourse::startDistance)
        .field("finishDistance", &RaceCourse::finishDistance)
        .field("finishPasses", &RaceCourse::finishPasses)
        .field("tolerance", &RaceCourse::tolerance)
        .property("raceLength", [](const RaceCourse& c) { return c.raceLength(); });
}

void RaceCourse::setCourse(ds::RacingLine course) {
    m_course = std::move(course);
    // Old distances mean nothing on a new course; cars are measured afresh from where they stand
    // at the next update.
    m_cars.clear();
    m_line = nullptr;
}

float RaceCourse::raceLength() const {
    float toFinish = m_course.forwardDistance(startDistance, finishDistance);
    // A start exactly on the line of a loop races the whole lap.
    if (m_course.closed() && toFinish <= 0.0f) toFinish += m_course.length();
    const float lap = m_course.closed() ? m_course.length() : 0.0f;
    // With the start at 100 m, the finish at 900 m, a 1000 m loop and 3 passes: 800 + 2 × 1000 =
    // 2800 m.
    return toFinish + static_cast<float>(std::max(finishPasses, 1) - 1) * lap;
}

const RaceCourse::Car* RaceCourse::find(const ds::SceneObject& car) const {
    for (const Car& c : m_cars) {
        if (c.object.get() == &car) return &c;
    }
    return nullptr;
}

float RaceCourse::raceDistance(const ds::SceneObject& car) const {
    const Car* c = find(car);
    return c != nullptr ? c->start + c->tracker.driven : 0.0f;
}

bool RaceCourse::hasDrivenToFinish(const ds::SceneObject& car) const {
    if (m_course.empty()) return false;
    const Car* c = find(car);
    return c != nullptr && c->start + c->tracker.driven >= raceLength() - tolerance;
}

std::int32_t RaceCourse::passes(const ds::SceneObject& car) const {
    const Car* c = find(car);
    if (c == nullptr || m_course.empty()) return 0;
    // Where the first pass happens: with a race of 2800 m, 3 passes and a 1000 m loop, at 800 m.
    // With 5 m tolerance, a car at 1800 m is 1005 m beyond 795 m, which makes 2 passes.
    const float firstPass = raceLength() - static_cast<float>(std::max(finishPasses, 1) - 1) * m_course.length();
    const float beyond = c->start + c->tracker.driven - (firstPass - tolerance);
    if (beyond < 0.0f) return 0;
    if (!m_course.closed()) return 1;
    return 1 + static_cast<std::int32_t>(std::floor(beyond / m_course.length()));
}

ds::SceneObject& RaceCourse::carOf(ds::Collider& collider) {
    if (auto* ai = collider.object().getComponentInParent<Torvane::AiCarContrtoller>()) return ai->object();
    if (ds::RigidBody* body = collider.attachedRigidbody()) return body->object();
    // With neither a controller above it nor a body, the top of the collider's tree stands for the
    // car.
    return collider.object().root();
}

void RaceCourse::measure(ds::SceneObject& car) {
    auto it = std::find_if(m_cars.begin(), m_cars.end(), [&](const Car& c) { return c.object.get() == &car; });
    if (it == m_cars.end()) {
        Car fresh;
        fresh.object = car;
        // Has to come before the start offset, which is computed from the lineDistance this sets.
        fresh.tracker.update(m_course, car.transform().position());
        // Where it starts, measured from the player's start the short way: a grid slot a few
        // metres behind the player starts a few metres short.
        fresh.start = ds::CourseTracker::signedStep(m_course, startDistance, fresh.tracker.lineDistance);
        m_cars.push_back(fresh);
        return;
    }
    it->tracker.update(m_course, car.transform().position());
}

void RaceCourse::update() {
    if (m_course.empty()) return;
    std::erase_if(m_cars, [](const Car& c) { return !c.object; });
    const RaceReport* race = RaceReport::current.get(engine());
    if (race == nullptr) return;
    if (ds::SceneObject* player = race->playerCar().get()) measure(*player);
    for (const ds::Ref<ds::SceneObject>& ai : race->rivalCars()) {
        // An inactive rival keeps its entry and its last distance.
        if (ds::SceneObject* car = ai.get(); car != nullptr && car->activeInHierarchy()) measure(*car);
    }
}

void RaceCourse::onPhysicsStep() {
    // Measuring first lets rivals be judged on this step's distances.
    update();
    finishHiddenRivals();
}

void RaceCourse::finishHiddenRivals() {
    // The search includes inactive objects, since a hidden line is the very case handled here.
    if (!m_line) m_line = object().getComponentInChildren<CarFinishLine>(true);
    CarFinishLine* line = m_line.get();
    // A shown line finishes the cars that cross it itself.
    if (line == nullptr || line->object().activeInHierarchy()) return;
    for (Car& c : m_cars) {
        ds::SceneObject* car = c.object.get();
        if (car == nullptr || c.stopping) continue;
        if (!c.flagLooked) {
            c.flag = car->getComponentInChildren<Checking_CAR>(true);
            // Set even when no flag is found, so the player's car is not searched again every
            // step.
            c.flagLooked = true;
        }
        const Checking_CAR* flag = c.flag.get();
        if (flag == nullptr) continue;  // the player's car: only the line finishes it
        // A car already flagged is not reported to the line again, but is still stopped below.
        if (!flag->finished) {
            // Past the finish's place on its last lap, the way the course goes.
            if (c.start + c.tracker.driven < raceLength()) continue;
            line->rivalCrossed(*car);
        }
        // Keeps later steps from starting another stop routine for the same car.
        c.stopping = true;
        startRoutine(DelayToStopRival(c.object));
    }
}

ds::Routine RaceCourse::DelayToStopRival(ds::Ref<ds::SceneObject> car) {
    co_await ds::WaitSeconds{2.0};
    // The car may have been destroyed during the wait, so the reference is resolved only now.
    ds::SceneObject* object = car.get();
    if (object == nullptr) co_return;
    // A kinematic body no longer answers to forces, and with its controller disabled the car stops
    // being driven.
    if (auto* body = object->getComponent<ds::RigidBody>()) body->isKinematic = true;
    if (auto* controller = object->getComponent<Torvane::AiCarContrtoller>()) controller->setEnabled(false);
}

}  // namespace game
