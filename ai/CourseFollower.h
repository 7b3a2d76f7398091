#pragma once

#include <limits>
#include <memory>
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

/// How far the road reaches either side of a course's line, sampled every `spacing` metres
/// along it from its start: the room a car has to pass another. One per track, shared by the
/// followers on it.
struct RoadWidth {
    float spacing = 2.0f;           ///< m between samples
    std::vector<float> halfWidths;  ///< m from the line to either edge
    /// The half width at `distance` m along the line; `fallback` where there are no samples.
    float at(float distance, float fallback) const;
};

/// Leads an AI car round a course: moves its own object (the car's `TargetTransform`) along the
/// course's poly-line, `leadDistance` metres ahead of where the car is on it, every physics step.
/// Works on any course without tuning per track.
///
/// It also keeps its car racing the right way: a car that has faced against the course for
/// `wrongWaySeconds`, or has lost `progressLossLimit` metres of the progress it had made, is
/// turned back round (the stuck recovery's deliberate reversing does not count while it lasts);
/// a slower car in the way is passed on a side with room, alongside it the offset line is held
/// until the car is clear ahead, and with no room the car follows rather than ramming it; a car
/// that has finished is led off the line and brought to rest.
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
    /// m from the line to the road's edge where `roadWidth` gives nothing.
    float roadHalfWidth = 7.0f;
    /// The road's width along the course, for the room to pass (see `RoadWidth`).
    std::shared_ptr<const RoadWidth> roadWidth;

    void setCourse(ds::RacingLine course);
    const ds::RacingLine& course() const { return m_course; }
    /// Metres along the course of the car's nearest point in the last update.
    float carDistance() const { return m_carDistance; }
    /// Metres the car has driven along the course since the follower first found it.
    float driven() const { return m_tracker.driven; }
    /// Whether the car is being turned back to face the course.
    bool turningBack() const { return m_turnSide != 0.0f; }
    /// m to the right of the course line the target is held at now.
    float lateralOffset() const { return m_lateral; }
    /// Whether the car is passing another now (moving out, alongside, or just ahead of it).
    bool passing() const { return static_cast<bool>(m_passing); }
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
    /// Another car as this one sees it along the course this step.
    struct Seen {
        ds::SceneObject* car = nullptr;  // valid within the step only
        float gap = 0.0f;     // m along the course, positive ahead
        float offset = 0.0f;  // m right of the line
        float speed = 0.0f;   // m/s along the course
        float room = 0.0f;    // m between the centres when beside it
    };
    /// Where to hold the target now for the cars round this one: the offset line to pass a
    /// slower car, room given to a car alongside. Sets `brake` when only braking avoids a car and
    /// `followSpeed` to the speed of a car followed for want of room.
    /// `draft` gets the slipstream of a car close ahead in the same lane.
    float passingOffset(bool& brake, float& followSpeed, float& draft);
    /// Whether a car may pass `ahead` at `offset` m from the line: on the road, and no third car
    /// in that lane between here and just past it.
    bool laneFree(const Seen& ahead, float offset, float edge) const;
    float halfWidthAt(float distance) const;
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
    bool m_lateralSet = false;
    ds::Ref<ds::SceneObject> m_passing;  // the car being passed
    float m_passSide = 0.0f;             // +1 passing it on its right, -1 on its left
    float m_passStalled = 0.0f;          // s out of line beside it without gaining
    float m_passRetry = 0.0f;            // s before another try after giving one up
    std::vector<Seen> m_seen;            // kept: refilled every step
    bool m_pullingOff = false;
    std::vector<ds::Ref<ds::SceneObject>> m_others;  // the other rivals first, then the players
    std::size_t m_rivalCount = 0;                    // of m_others
    std::vector<AiCarContrtoller*> m_foundRivals;
    std::vector<ds::SceneObject*> m_foundPlayers;
    int m_othersAge = 0;
};

}  // namespace Torvane
