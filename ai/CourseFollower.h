#pragma once

#include "platform/core/Component.h"
#include "platform/vehicle/RacingLine.h"

namespace ds {
class SceneObject;
}

namespace Torvane {

/// Leads an AI car round a course: moves its own object (the car's `TargetTransform`) along the
/// course's poly-line, `leadDistance` metres ahead of where the car is on it, every physics step.
/// Works on any course without tuning per track.
class CourseFollower : public ds::Component {
    DS_COMPONENT(CourseFollower)
public:
    ds::Ref<ds::SceneObject> car;
    /// m ahead of the car along the course; kept above 5 m, the distance within which the car's
    /// controller stops re-arming its throttle for a target behind it.
    float leadDistance = 12.0f;
    /// m above the course line the target is held at.
    float heightOffset = 0.0f;
    /// m to the right of the course line (negative: left): a driver's own line through the bends.
    float sideOffset = 0.0f;

    void setCourse(ds::RacingLine course);
    const ds::RacingLine& course() const { return m_course; }
    /// Metres along the course of the car's nearest point in the last update.
    float carDistance() const { return m_carDistance; }
    /// Puts the target in place now (after the car has been moved by hand).
    void follow();

    static void describe(ds::TypeBuilder<CourseFollower>& t);

protected:
    void onStart() override;
    void onPhysicsStep() override;

private:
    ds::RacingLine m_course;
    float m_carDistance = 0.0f;
    bool m_located = false;
};

}  // namespace Torvane
