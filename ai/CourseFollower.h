#pragma once

#include <limits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/vehicle/CourseTracker.h"
#include "platform/vehicle/RacingLine.h"

namespace ds {
class RigidBody;
class SceneObject;
}

namespace Torvane {

class AiCarContrtoller;

/// Leads an AI car round a course: moves its own object (the car's `TargetTransform`) along the
/// course's poly-line, `leadDistance` metres ahead of where the car is on it, every physics step.
/// Works on any course without tuning per track.
///
/// It also keeps its car racing the right way: a car that has faced against the course for
/// `wrongWaySeconds`, or has lost `progressLossLimit` metres of the progress it had made, is
/// turned back round (the stuck recovery's deliberate reversing does not count while it lasts);
/// the target moves aside to pass a car that is stopped or slow in the way, and the car brakes
/// when there is no room; a car that has finished is led off the line and brought to rest.
class CourseFollower : public ds::Component {
    DS_COMPONENT(CourseFollower)
public:
    ds::Ref<ds::SceneObject> car;
    /// m ahead of the car along the course; kept above 5 m, the distance within which the car's
    /// controller stops re-arming its throttle for a target behind it.
    float leadDistance = 12.0f;
    /// s of the car's speed the target runs ahead at least: at speed a near target makes a small
    /// drift from the line a large steering angle, and the car weaves.
    float leadTime = 0.0f;
    /// m above the course line the target is held at.
    float heightOffset = 0.0f;
    float wrongWaySeconds = 2.0f;      ///< s facing against the course before turning back
    float progressLossLimit = 10.0f;   ///< m of lost progress before turning back
    float pullOffOffset = 4.5f;        ///< m to the side of the line a finished car stops at
    /// s without any progress (the stuck reversing having failed: beached on a wall's top, say)
    /// before the car is put back on the course where it is, facing the way it goes.
    float stuckResetSeconds = 12.0f;
    /// A car that has made less than `crawlDistance` m of progress in `crawlSeconds` s of racing
    /// (crashed and limping, or grinding along a wall) is put back on the course the same way:
    /// the stuck rule alone waits for no progress at all and leaves it crawling.
    float crawlSeconds = 8.0f;
    float crawlDistance = 30.0f;
    /// m to the right of the course line (negative: left): a driver's own line through the bends.
    float sideOffset = 0.0f;
    /// × the course's target speed through its bends: how hard the driver takes them (the course
    /// is planned for the player's grip, a rival's may differ). 0 leaves the speed to the car.
    float cornerSpeedScale = 0.0f;
    /// m/s² the driver counts on shedding when it brakes for a bend ahead.
    float plannedBraking = 4.0f;

    void setCourse(ds::RacingLine course);
    const ds::RacingLine& course() const { return m_course; }
    /// Metres along the course of the car's nearest point in the last update.
    float carDistance() const { return m_carDistance; }
    /// Metres the car has driven along the course since the follower first found it.
    float driven() const { return m_tracker.driven; }
    /// Whether the car is being turned back to face the course.
    bool turningBack() const { return m_turnSide != 0.0f; }
    /// m to the right of the course line the target is held at now (passing or pulling off).
    float lateralOffset() const { return m_lateral; }
    /// The speed (m/s) the car is held to now for the bends ahead; +infinity when none holds it.
    float speedLimit() const { return m_speedLimit; }
    /// Puts the target in place now (after the car has been moved by hand).
    void follow();
    /// The car has finished: lead it off the racing line and bring it to rest.
    void pullOff();

    static void describe(ds::TypeBuilder<CourseFollower>& t);

protected:
    void onStart() override;
    void onPhysicsStep() override;

private:
    void guardDirection(float dt);
    void resetWhenBeached(float dt);
    /// Puts the car back on the course a little ahead of where it is, facing the way it goes.
    void putBackOnCourse(ds::SceneObject& followed, ds::RigidBody& body);
    /// The offset to pass the nearest car in the way; sets `brake` when there is no room.
    float passingOffset(bool& brake);
    void refreshOthers();
    /// The fastest the car may go now to make every bend within its braking distance.
    float plannedSpeed() const;

    ds::RacingLine m_course;
    float m_courseTop = 0.0f;  // m/s, the course's highest target: its straights
    float m_speedLimit = std::numeric_limits<float>::infinity();
    float m_carDistance = 0.0f;
    bool m_located = false;
    ds::CourseTracker m_tracker;
    float m_best = 0.0f;
    float m_againstSeconds = 0.0f;
    float m_stillSeconds = 0.0f;
    float m_stillFrom = 0.0f;
    float m_crawlSeconds = 0.0f;               // s since the last progress sample
    std::vector<float> m_crawlSamples;         // progress, oldest first, over the crawl window
    float m_turnSide = 0.0f;
    float m_lateral = 0.0f;
    bool m_pullingOff = false;
    std::vector<ds::Ref<ds::SceneObject>> m_others;
    std::vector<AiCarContrtoller*> m_foundRivals;
    std::vector<ds::SceneObject*> m_foundPlayers;
    int m_othersAge = 0;
};

}  // namespace Torvane
