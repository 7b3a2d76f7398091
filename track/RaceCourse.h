#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/vehicle/CourseTracker.h"
#include "platform/vehicle/RacingLine.h"
#include "track/CarFinishLine.h"
#include "track/Checking_CAR.h"

namespace ds {
class Collider;
class SceneObject;
}  // namespace ds

namespace game {


/// On a track's object: the course the cars drive and how far each car of the race (the player's
/// and the computer cars) has driven along it. The finish line asks it whether a crossing follows
/// a driven course, so reversing over the line from the grid, or cutting across to it, finishes
/// nothing. A computer car that completes the race while the finish line is hidden (a lap track
/// shows its lap line there until the player's laps are done) is finished here, and stopped 2 s
/// later as the finish line would.
class RaceCourse : public ds::Component {
    DS_COMPONENT(RaceCourse)
public:
    float startDistance = 0.0f;   ///< m along the course of the player's start
    float finishDistance = 0.0f;  ///< m along the course of the finish line
    /// Passes of the finish line's place a full race needs (lap tracks more than one).
    std::int32_t finishPasses = 1;
    /// m short of the finish that still counts: the cars are measured once a physics step.
    float tolerance = 5.0f;

    void setCourse(ds::RacingLine course);
    const ds::RacingLine& course() const { return m_course; }

    /// Metres from the player's start to the finish, every lap included.
    float raceLength() const;
    /// Metres a car has come from the player's start along the course (the finish is at
    /// raceLength()); negative behind the start. 0 for a car not in the race.
    float raceDistance(const ds::SceneObject& car) const;
    /// Whether the car has driven the course to the finish line.
    bool hasDrivenToFinish(const ds::SceneObject& car) const;
    /// How often the car has passed the finish line's place, driving the course.
    std::int32_t passes(const ds::SceneObject& car) const;
    /// The car a collider belongs to: a computer car's root, else the object of its body.
    static ds::SceneObject& carOf(ds::Collider& collider);

    /// Measures every car of the race now (done each physics step).
    void update();

    static void describe(ds::TypeBuilder<RaceCourse>& t);

protected:
    void onPhysicsStep() override;

private:
    struct Car {
        ds::Ref<ds::SceneObject> object;
        ds::CourseTracker tracker;
        float start = 0.0f;  ///< m from the player's start where it was first found
        bool stopping = false;
        // Its finish flag, looked up once (the player's car has none).
        ds::Ref<Checking_CAR> flag;
        bool flagLooked = false;
    };
    const Car* find(const ds::SceneObject& car) const;
    void measure(ds::SceneObject& car);
    void finishHiddenRivals();
    ds::Routine DelayToStopRival(ds::Ref<ds::SceneObject> car);

    ds::RacingLine m_course;
    std::vector<Car> m_cars;
    // The track's finish line, found once: searching the whole course's tree every step cost
    // as much as a car's physics.
    ds::Ref<CarFinishLine> m_line;
};

}  // namespace game
