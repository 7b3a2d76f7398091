#include "ai/CourseFollower.h"

#include <algorithm>

#include "platform/core/SceneObject.h"

namespace Torvane {

DS_DEFINE_COMPONENT(CourseFollower, ds::Component)

namespace {
// Wide enough for anything a car does in a step, narrow enough not to jump to a stretch of the
// course that runs alongside this one.
constexpr float kSearchWindow = 40.0f;     // m
constexpr float kMinimumLead = 5.5f;       // m
}  // namespace

void CourseFollower::describe(ds::TypeBuilder<CourseFollower>& t) {
    t.field("car", &CourseFollower::car)
        .field("leadDistance", &CourseFollower::leadDistance)
        .field("heightOffset", &CourseFollower::heightOffset)
        .field("sideOffset", &CourseFollower::sideOffset)
        .property("carDistance", [](const CourseFollower& f) { return f.carDistance(); })
        .operation("follow", &CourseFollower::follow);
}

void CourseFollower::setCourse(ds::RacingLine course) {
    m_course = std::move(course);
    m_located = false;
}

void CourseFollower::onStart() { follow(); }

void CourseFollower::onPhysicsStep() { follow(); }

void CourseFollower::follow() {
    const ds::SceneObject* followed = car.get();
    if (followed == nullptr || m_course.empty()) return;
    const ds::Vec3 position = followed->transform().position();
    const ds::RacingLine::Location here =
        m_located ? m_course.nearest(position, m_carDistance, kSearchWindow) : m_course.nearest(position);
    m_carDistance = here.distance;
    m_located = true;
    const ds::RacingLine::Location ahead = m_course.at(here.distance + std::max(leadDistance, kMinimumLead));
    ds::Vec3 right = glm::cross(ds::kUp, ahead.direction);
    const float across = glm::length(right);
    right = across > 1e-4f ? right / across : ds::Vec3(0.0f);
    transform().setPosition(ahead.position + ds::kUp * heightOffset + right * sideOffset);
}

}  // namespace Torvane
