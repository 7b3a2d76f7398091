#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ai/AiCarContrtoller.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/vehicle/Autopilot.h"
#include "scenes/AiCarTemplate.h"
#include "scenes/PlayerCarTemplate.h"
#include "scenes/TestCourse.h"
#include "scenes/TestLapCounter.h"

namespace scenes::test {

/// The test course with cars on its grid: AI cars led by course followers, the player's car under
/// the autopilot, a lap counter on each. Frames are the headless 1/60 s.
class RaceFixture {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    explicit RaceFixture(std::uint64_t seed = 1, TestCourse::Layout layout = {})
        : engine(ds::Engine::Options{.seed = seed}) {
        ds::installInput(engine, &input);
        engine.addSystem(input);
        aiTemplate = &AiCarTemplate::registerWith(engine);
        playerTemplate = &PlayerCarTemplate::registerWith(engine);
        course = TestCourse::build(engine.activeScene(), layout);
    }
    ~RaceFixture() { ds::installInput(engine, nullptr); }
    RaceFixture(const RaceFixture&) = delete;
    RaceFixture& operator=(const RaceFixture&) = delete;

    struct Entry {
        ds::SceneObject* car = nullptr;
        TestLapCounter* laps = nullptr;
        bool ai = false;
        float widestOffset = 0.0f;  ///< m, the furthest the car got from the centre line
    };

    Entry& addAi(int slot) { return addAiAt(course.spawnPosition(slot), course.spawnRotation(), slot); }

    /// An AI car made at its place on the course, led by a course follower.
    Entry& addAiAt(const ds::Vec3& position, const ds::Quat& rotation, int number = 0) {
        ds::SceneObject& car = engine.instantiate(*aiTemplate, position, rotation);
        car.setName("AiCar" + std::to_string(number));
        // Driven as the template is built: as the first map's first rival.
        AiCarTemplate::setDriving(AiCarTemplate::lead(engine.activeScene(), car, course.racingLine()),
                                  AiCarTemplate::shippedTeam(engine, 0), 0);
        return addCounter(car, true);
    }

    Entry& addPlayer(int slot) {
        ds::SceneObject& car =
            engine.instantiate(*playerTemplate, course.spawnPosition(slot), course.spawnRotation());
        auto* pilot = car.getComponent<ds::Autopilot>();
        pilot->setRacingLine(course.racingLine());
        pilot->setEngaged(true);
        return addCounter(car, false);
    }

    /// Lets the cars settle on their springs, then releases the AI cars.
    void start(float settleSeconds = 1.0f) {
        run(settleSeconds);
        for (Entry& e : entries) {
            if (e.ai) AiCarTemplate::release(*e.car);
        }
    }

    void run(float seconds) {
        const int frames = static_cast<int>(seconds / kFrame + 0.5f);
        for (int i = 0; i < frames; ++i) frame();
    }

    void frame() {
        engine.runFrame(kFrame);
        for (Entry& e : entries) {
            const float offset = course.distanceFromCentre(e.car->transform().position());
            if (offset > e.widestOffset) e.widestOffset = offset;
        }
    }

    /// Runs until every car has done `laps` laps or `limitSeconds` have passed; true when all did.
    bool runLaps(int laps, float limitSeconds) {
        const int frames = static_cast<int>(limitSeconds / kFrame);
        for (int i = 0; i < frames; ++i) {
            bool all = true;
            for (const Entry& e : entries) all = all && e.laps->lapCount >= laps;
            if (all) return true;
            frame();
        }
        return false;
    }

    ds::Input input;
    ds::Engine engine;
    const ds::Template* aiTemplate = nullptr;
    const ds::Template* playerTemplate = nullptr;
    TestCourse course;
    std::vector<Entry> entries;

private:
    Entry& addCounter(ds::SceneObject& car, bool ai) {
        ds::SceneObject& counterObject = engine.createObject(car.name() + "Laps");
        auto& counter = counterObject.addComponent<TestLapCounter>();
        counter.car = car;
        counter.setCourse(course.racingLine(), TestCourse::kStartLineDistance);
        entries.push_back(Entry{&car, &counter, ai, 0.0f});
        return entries.back();
    }
};

}  // namespace scenes::test
