/*
 * Checks which cars the finish line accepts, by moving them along a closed course and sending the
 * line its trigger events by hand. Each move updates the course before the line hears of it, so
 * the line can judge a crossing by the ground the course has already credited to the car. The
 * tests compare full laps with reversing, cutting across and respawning, for the player and for
 * rivals.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/RacingLine.h"
#include "tests/race/RaceFixture.h"
#include "track/Checking_CAR.h"
#include "track/RaceCourse.h"

namespace game::testing {
namespace {

/// A race on a 400 m square loop, its finish line at 0 m and the grid 30 m past it, the way the
/// real tracks are laid out. Cars are moved along the course by hand, 1 m at a time, and the
/// finish line gets the trigger events a car's 4 m volume would give it.
struct CourseWorld : RaceWorld {
    // Has to match the points given to setCourse: 50 + 100 + 100 + 100 + 50 = 400 m, with the last
    // 50 m closing the loop.
    static constexpr float kLap = 400.0f;
    static constexpr float kGrid = 30.0f;

    void race(int map, int track, int rivalCount) {
        store->setString("USER_NAME", "Ace");
        build(map, track);
        manager->EnableControlPanel();
        frames(1);
        ds::SceneObject& trackObject = manager->track_Controller[static_cast<std::size_t>(track)]->object();
        course = &trackObject.addComponent<RaceCourse>();
        // The line crosses the middle of the first side, heading +x.
        course->setCourse(ds::RacingLine::make({{{0, 0, 0}, 20},
                                                {{50, 0, 0}, 20},
                                                {{50, 0, 100}, 20},
                                                {{-50, 0, 100}, 20},
                                                {{-50, 0, 0}, 20}},
                                               true)
                              .value());
        course->startDistance = kGrid;
        course->finishDistance = 0.0f;
        line = manager->finishLine.get();
        line->transform().setPosition({0, 0, 0});
        // The line's local z axis now points along world +x, the driving direction. drive() relies
        // on this to read the distance before or after the line as local z.
        line->transform().setRotation(ds::quatLookRotation({1, 0, 0}));
        manager->LC_AI_List.clear();
        for (int i = 0; i < rivalCount + 1; ++i) {
            manager->LC_AI_List.emplace_back(
                engine.instantiate(*manager->levelComplete_AIPrefab.target).getComponent<Level_Objective_AI>());
        }
        // The list is emptied first so that the rivals made below are its only entries.
        manager->AICars.clear();
        player = Car{manager->spawnedCar.get(), &trigger("CAR_TRIGGER", *manager->spawnedCar), kGrid};
        for (int i = 0; i < rivalCount; ++i) {
            ds::SceneObject& car = engine.createObject("Rival" + std::to_string(i));
            ds::Collider& volume = trigger("AI_TRIGGER", car);
            volume.object().addComponent<Checking_CAR>();
            manager->AICars.emplace_back(car);
            // Rivals line up behind the player at 5 m intervals: the first starts at 25 m, the
            // second at 20 m.
            rivals.push_back(Car{&car, &volume, kGrid - 5.0f * static_cast<float>(i + 1)});
        }
        // The cars are placed before the first update, so the course first sees them on the grid
        // and not wherever they were created.
        for (Car* car : all()) place(*car);
        course->update();
    }

    struct Car {
        ds::SceneObject* object = nullptr;
        ds::Collider* volume = nullptr;
        // Goes on counting past a lap and below zero: 410 is 10 m into the second lap, and -10 is
        // 10 m behind the line.
        float at = 0.0f;  ///< m along the course, unwrapped
        // Whether the last driven step was within the line's range; drive() compares against it so
        // that enter and exit are sent on a change, not at every step.
        bool inLine = false;
    };

    ds::Collider& trigger(const std::string& tag, ds::SceneObject& car) {
        // Made a child of the car, so the volume follows when place() moves the car.
        ds::SceneObject& object = engine.createObject(tag, &car);
        object.setTag(tag);
        auto& box = object.addComponent<ds::BoxCollider>();
        box.isTrigger = true;
        return box;
    }
    std::vector<Car*> all() {
        // The pointers lead into `player` and `rivals`, so they hold only until `rivals` grows
        // again.
        std::vector<Car*> cars{&player};
        for (Car& r : rivals) cars.push_back(&r);
        return cars;
    }
    // Sets the position alone. The car's rotation stays as it was, also when it is driven
    // backwards.
    void place(Car& car) { car.object->transform().setPosition(course->course().at(car.at).position); }

    /// Drives `car` along the course to `to` (backwards when it is behind).
    void drive(Car& car, float to) {
        const float step = to > car.at ? 1.0f : -1.0f;
        // With whole-metre steps the car ends on the target; the 0.5 m margin keeps the loop from
        // depending on an exact float match.
        while (std::abs(to - car.at) > 0.5f) {
            car.at += step;
            place(car);
            // Must come before the trigger events, or the line would judge the car by its position
            // one step earlier.
            course->update();
            const float z = line->transform().inverseTransformPoint(car.object->transform().position()).z;
            // Approaching the line at 397 m the car is still outside, and at 398 m, 2 m short of
            // it, the enter event is sent.
            const bool inLine = std::abs(z) < 3.0f;
            if (inLine && !car.inLine) ds::HookDispatch::triggerEnter(*line, *car.volume);
            if (!inLine && car.inLine) ds::HookDispatch::triggerExit(*line, *car.volume);
            car.inLine = inLine;
        }
    }
    /// Puts `car` at `to` without driving there (a cut across the infield).
    void jump(Car& car, float to) {
        // No trigger events are sent and inLine is left alone, so a jump should begin and end away
        // from the line.
        car.at = to;
        place(car);
        course->update();
    }
    // Won or lost, a requested result means that the line accepted the player's crossing.
    bool playerFinished() const { return manager->completionRequested() || manager->failureRequested(); }

    RaceCourse* course = nullptr;
    CarFinishLine* line = nullptr;
    Car player;
    std::vector<Car> rivals;
};

// CourseWorld is kept apart from the test base class so that a test can also create worlds of its
// own, one per case.
struct CourseFixture : ::testing::Test, CourseWorld {};
using Car = CourseWorld::Car;

TEST_F(CourseFixture, OnlyACarThatDroveTheCourseFinishes) {
    struct Case {
        const char* name;
        void (*run)(CourseWorld&, Car&);
        bool finishes;
    };
    const Case cases[] = {
        {"reverses over the line from the grid, then drives over it",
         [](CourseWorld& f, Car& c) {
             // From the grid the car backs over the line at 0 m and then crosses it forwards,
             // ending short of where it started.
             f.drive(c, -10.0f);
             f.drive(c, 10.0f);
         },
         false},
        {"cuts across to just before the line",
         [](CourseWorld& f, Car& c) {
             f.drive(c, 60.0f);
             f.jump(c, kLap - 10.0f);
             f.drive(c, kLap + 10.0f);
         },
         false},
        {"drives a lap, backs up over the line and crosses again",
         [](CourseWorld& f, Car& c) {
             // The car goes to 360 m, back to 340 m and on to 410 m: ground given up and driven
             // again does not spoil the lap.
             f.drive(c, kLap - 40.0f);
             f.drive(c, kLap - 60.0f);
             f.drive(c, kLap + 10.0f);
         },
         true},
        {"drives the lap", [](CourseWorld& f, Car& c) { f.drive(c, kLap + 10.0f); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // A time trial for the player (every crossing used to unlock), a race for a rival.
            CourseWorld f;
            f.race(0, 1, 0);
            c.run(f, f.player);
            EXPECT_EQ(f.playerFinished(), c.finishes);
            EXPECT_EQ(f.store->hasKey("0LEVEL2"), c.finishes);
        }
        {
            CourseWorld f;
            f.race(0, 5, 1);
            // The targets are absolute positions, so the same run suits a rival although it starts
            // behind the player's place.
            c.run(f, f.rivals[0]);
            EXPECT_EQ(f.rivals[0].volume->object().getComponent<Checking_CAR>()->finished, c.finishes);
            EXPECT_EQ(f.line->finishingTime("Rival0") != nullptr, c.finishes);
        }
    }
}

TEST_F(CourseFixture, ARespawnBackDownTheCourseCostsTheGroundItLoses) {
    race(0, 1, 0);
    drive(player, kLap - 100.0f);
    jump(player, kLap - 150.0f);  // put back on an earlier checkpoint: 50 m to drive again
    // Race distance counts from the grid, so at 250 m it should be 250 - 30 = 220 m, not the 270 m
    // reached before the jump.
    EXPECT_NEAR(course->raceDistance(*player.object), kLap - 150.0f - kGrid, 1.0f);
    drive(player, kLap + 10.0f);
    EXPECT_TRUE(playerFinished());
}

TEST_F(CourseFixture, ARivalFinishesItsLapsWhileTheLapLineIsShownAndStops) {
    race(2, 2, 1);
    course->finishPasses = 2;
    Car& rival = rivals[0];
    // Without gravity the body is not pulled off the course while frames run between the drives.
    rival.object->addComponent<ds::RigidBody>().useGravity = false;
    frames(1);
    ASSERT_FALSE(manager->mainFinishLineL3->activeInHierarchy());  // the player has no laps yet
    drive(rival, kLap + 10.0f);
    frames(1);
    EXPECT_EQ(line->finishingTime("Rival0"), nullptr) << "one lap of two";
    // From 410 m to 810 m the rival passes the line once more, at 800 m, which makes the two
    // passes required.
    drive(rival, 2.0f * kLap + 10.0f);
    frames(1);
    ASSERT_NE(line->finishingTime("Rival0"), nullptr);
    EXPECT_TRUE(rival.volume->object().getComponent<Checking_CAR>()->finished);
    EXPECT_EQ(course->passes(*rival.object), 2);
    // The rival is not expected to stop at once, so time is left to run before its body is
    // checked; a kinematic body is no longer moved by forces.
    seconds(2.1f);
    EXPECT_TRUE(rival.object->getComponent<ds::RigidBody>()->isKinematic);
}

}  // namespace
}  // namespace game::testing
