#include "ai/CourseFollower.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ai/AiCarContrtoller.h"
#include "ai/ReverseWhenStuck.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/RigidBody.h"

namespace Torvane {

DS_DEFINE_COMPONENT(CourseFollower, ds::Component)

namespace {
// Wide enough for anything a car does in a step, narrow enough not to jump to a stretch of the
// course that runs alongside this one.
constexpr float kSearchWindow = 40.0f;     // m
constexpr float kMinimumLead = 5.5f;       // m
// Facing further than 90° from the course counts as against it; within about 45° the turn is done.
constexpr float kAgainstHeading = 0.0f;
constexpr float kTurnedHeading = 0.7f;
// Nearly head-on to the course the side to turn to is the side with the more road.
constexpr float kHeadOn = -0.95f;
// Passing: a car's width and the room kept beside another car.
constexpr float kPassGap = 3.4f;           // m between the centres when passing
constexpr float kInTheWay = 2.8f;          // m: closer than this across, a car is in the way
constexpr float kBrakeGap = 2.2f;          // m: closer than this across, only braking helps
constexpr float kCarLength = 4.6f;          // m
constexpr float kClosingSpeed = 2.0f;      // m/s faster than the car ahead before it matters
constexpr float kBraking = 5.0f;           // m/s² the look ahead assumes
constexpr float kMinLook = 15.0f;          // m
constexpr float kMaxLook = 90.0f;          // m
constexpr float kResetAhead = 8.0f;        // m
constexpr std::size_t kCrawlSamples = 16;  // progress samples over the crawl window
constexpr int kOthersRefresh = 50;         // steps between looks for the other cars
constexpr float kPlanMargin = 10.0f;       // m looked beyond the braking distance

ds::Vec3 flat(const ds::Vec3& v) {
    const ds::Vec3 f{v.x, 0.0f, v.z};
    const float length = glm::length(f);
    return length > 1e-6f ? f / length : ds::Vec3(0.0f);
}

ds::Vec3 rightOf(const ds::Vec3& direction) { return flat(glm::cross(ds::kUp, direction)); }
}  // namespace

void CourseFollower::describe(ds::TypeBuilder<CourseFollower>& t) {
    t.field("car", &CourseFollower::car)
        .field("leadDistance", &CourseFollower::leadDistance)
        .field("leadTime", &CourseFollower::leadTime)
        .field("heightOffset", &CourseFollower::heightOffset)
        .field("wrongWaySeconds", &CourseFollower::wrongWaySeconds)
        .field("progressLossLimit", &CourseFollower::progressLossLimit)
        .field("pullOffOffset", &CourseFollower::pullOffOffset)
        .field("stuckResetSeconds", &CourseFollower::stuckResetSeconds)
        .field("crawlSeconds", &CourseFollower::crawlSeconds)
        .field("crawlDistance", &CourseFollower::crawlDistance)
        .field("sideOffset", &CourseFollower::sideOffset)
        .field("cornerSpeedScale", &CourseFollower::cornerSpeedScale)
        .field("plannedBraking", &CourseFollower::plannedBraking)
        .property("carDistance", [](const CourseFollower& f) { return f.carDistance(); })
        .property("driven", [](const CourseFollower& f) { return f.driven(); })
        .property("turningBack", [](const CourseFollower& f) { return f.turningBack(); })
        .operation("follow", &CourseFollower::follow);
}

void CourseFollower::setCourse(ds::RacingLine course) {
    m_course = std::move(course);
    m_courseTop = 0.0f;
    for (const ds::RacingLinePoint& point : m_course.points()) m_courseTop = std::max(m_courseTop, point.targetSpeed);
    m_located = false;
    m_tracker = ds::CourseTracker{};
}

void CourseFollower::onStart() { follow(); }

void CourseFollower::pullOff() { m_pullingOff = true; }

void CourseFollower::refreshOthers() {
    m_othersAge = 0;
    m_others.clear();
    ds::Engine& engine = this->engine();
    // Into kept lists: this runs every few steps of every rival.
    engine.findObjectsOfType(m_foundRivals, ds::FindOptions{.includeDisabled = true});
    for (AiCarContrtoller* ai : m_foundRivals) {
        if (&ai->object() != car.get()) m_others.emplace_back(ai->object());
    }
    engine.findObjectsWithTag("Player", m_foundPlayers);
    for (ds::SceneObject* player : m_foundPlayers) m_others.emplace_back(*player);
}

void CourseFollower::onPhysicsStep() {
    const ds::SceneObject* followed = car.get();
    if (followed != nullptr && !m_course.empty()) {
        const float dt = engine().time().fixedDeltaTime();
        m_tracker.update(m_course, followed->transform().position());
        guardDirection(dt);
        resetWhenBeached(dt);
        AiCarContrtoller* controller = followed->getComponent<AiCarContrtoller>();
        bool brake = false;
        if (++m_othersAge >= kOthersRefresh || m_others.empty()) refreshOthers();
        m_lateral = passingOffset(brake);
        if (m_pullingOff) {
            // To the side, unless that is where a car in the way is passed.
            if (m_lateral == 0.0f) m_lateral = (m_tracker.offset >= 0.0f ? 1.0f : -1.0f) * pullOffOffset;
            // Aside first (a braking car turns badly), then to rest.
            brake = brake || std::abs(m_tracker.offset) > 0.5f * pullOffOffset;
        }
        m_speedLimit = plannedSpeed();
        if (controller != nullptr) {
            controller->holdBrake = brake;
            controller->speedLimit = m_speedLimit;
        }
    }
    follow();
}

float CourseFollower::plannedSpeed() const {
    const ds::SceneObject* followed = car.get();
    const ds::RigidBody* body = followed != nullptr ? followed->getComponent<ds::RigidBody>() : nullptr;
    if (cornerSpeedScale <= 0.0f || plannedBraking <= 0.0f || body == nullptr || !m_tracker.onCourse) {
        return std::numeric_limits<float>::infinity();
    }
    const float speed = std::max(glm::length(body->velocity()), 0.0f);
    const float span = speed * speed / (2.0f * plannedBraking) + kPlanMargin;
    // The straights' target is no limit: there the car's own top speed is.
    return m_course.brakingSpeed(m_tracker.lineDistance, span, plannedBraking, cornerSpeedScale, m_courseTop - 0.01f);
}

void CourseFollower::guardDirection(float dt) {
    const ds::SceneObject* followed = car.get();
    AiCarContrtoller* controller = followed != nullptr ? followed->getComponent<AiCarContrtoller>() : nullptr;
    if (controller == nullptr) return;
    const ReverseWhenStuck* stuck = followed->getComponent<ReverseWhenStuck>();
    const float heading = glm::dot(flat(followed->transform().forward()), flat(m_tracker.direction));
    const bool reversing = stuck != nullptr && stuck->TakingReverse;
    if (reversing || !controller->enabled() || m_pullingOff) {
        // Backing out of a jam loses ground on purpose; a car that is not driving loses none.
        m_againstSeconds = 0.0f;
        m_best = m_tracker.driven;
        if (!controller->enabled() && !reversing) m_turnSide = 0.0f;
        controller->recoveryTurn = m_turnSide;
        return;
    }
    m_best = std::max(m_best, m_tracker.driven);
    m_againstSeconds = heading < kAgainstHeading ? m_againstSeconds + dt : 0.0f;
    if (m_turnSide == 0.0f && (m_againstSeconds > wrongWaySeconds || m_best - m_tracker.driven > progressLossLimit)) {
        if (heading < kHeadOn) {
            // Facing straight back: turn towards the wider side of the road. Facing against the
            // course, the car's own right points to the course's left.
            m_turnSide = m_tracker.offset >= 0.0f ? 1.0f : -1.0f;
        } else {
            const ds::Vec3 forward = flat(followed->transform().forward());
            const float side = glm::dot(glm::cross(forward, flat(m_tracker.direction)), ds::kUp);
            m_turnSide = side >= 0.0f ? 1.0f : -1.0f;
        }
    }
    if (m_turnSide != 0.0f && heading > kTurnedHeading) {
        m_turnSide = 0.0f;
        m_againstSeconds = 0.0f;
        m_best = m_tracker.driven;
    }
    controller->recoveryTurn = m_turnSide;
}

void CourseFollower::resetWhenBeached(float dt) {
    ds::SceneObject* followed = car.get();
    ds::RigidBody* body = followed != nullptr ? followed->getComponent<ds::RigidBody>() : nullptr;
    const AiCarContrtoller* controller = followed != nullptr ? followed->getComponent<AiCarContrtoller>() : nullptr;
    if (body == nullptr || body->isKinematic || m_pullingOff) {
        m_stillSeconds = 0.0f;
        m_crawlSeconds = 0.0f;
        m_crawlSamples.clear();
        return;
    }
    // The crawl window runs only while the car is racing: held on the grid it is not slow. The
    // stuck recovery switches the controller off while it reverses; that is racing, and failing.
    const ReverseWhenStuck* stuck = followed->getComponent<ReverseWhenStuck>();
    const bool racing = controller != nullptr && (controller->enabled() || (stuck != nullptr && stuck->TakingReverse));
    if (!racing || crawlSeconds <= 0.0f) {
        m_crawlSeconds = 0.0f;
        m_crawlSamples.clear();
    } else {
        // Progress sampled a few times a second: the window slides, so a crawl that starts
        // mid-window is caught `crawlSeconds` after it starts, not up to twice that.
        m_crawlSeconds += dt;
        const float sampleEvery = crawlSeconds / static_cast<float>(kCrawlSamples);
        if (m_crawlSeconds >= sampleEvery) {
            m_crawlSeconds -= sampleEvery;
            m_crawlSamples.push_back(m_tracker.driven);
            if (m_crawlSamples.size() > kCrawlSamples) m_crawlSamples.erase(m_crawlSamples.begin());
            if (m_crawlSamples.size() == kCrawlSamples && m_tracker.driven - m_crawlSamples.front() < crawlDistance) {
                putBackOnCourse(*followed, *body);
                return;
            }
        }
    }
    // Progress is a few metres either way while it rocks in place.
    if (std::abs(m_tracker.driven - m_stillFrom) > 5.0f) {
        m_stillFrom = m_tracker.driven;
        m_stillSeconds = 0.0f;
        return;
    }
    m_stillSeconds += dt;
    if (m_stillSeconds < stuckResetSeconds) return;
    putBackOnCourse(*followed, *body);
}

void CourseFollower::putBackOnCourse(ds::SceneObject& followed, ds::RigidBody& body) {
    // A little further on, clear of whatever it was caught on.
    const ds::RacingLine::Location here = m_course.at(m_tracker.lineDistance + kResetAhead);
    followed.transform().setPosition(here.position + rightOf(here.direction) * sideOffset + ds::kUp * 1.0f);
    followed.transform().setRotation(ds::quatLookRotation(flat(here.direction)));
    body.setVelocity(ds::Vec3(0.0f));
    body.setAngularVelocity(ds::Vec3(0.0f));
    m_stillSeconds = 0.0f;
    m_turnSide = 0.0f;
    // Restarting from rest takes a few seconds: the next window starts here.
    m_crawlSeconds = 0.0f;
    m_crawlSamples.clear();
    m_stillFrom = m_tracker.driven;
}

float CourseFollower::passingOffset(bool& brake) {
    const ds::SceneObject* followed = car.get();
    const ds::RigidBody* body = followed != nullptr ? followed->getComponent<ds::RigidBody>() : nullptr;
    if (body == nullptr || !m_tracker.onCourse) return 0.0f;
    const float ownSpeed = glm::dot(body->velocity(), m_tracker.direction);
    const float look = std::clamp(ownSpeed * ownSpeed / (2.0f * kBraking) + kMinLook, kMinLook, kMaxLook);
    float nearestGap = look;
    float offset = 0.0f;
    for (const ds::Ref<ds::SceneObject>& ref : m_others) {
        const ds::SceneObject* other = ref.get();
        if (other == nullptr || !other->activeInHierarchy()) continue;
        const ds::Vec3 at = other->transform().position();
        const ds::RacingLine::Location there = m_course.nearest(at, m_tracker.lineDistance, look + 5.0f);
        const float gap = ds::CourseTracker::signedStep(m_course, m_tracker.lineDistance, there.distance);
        if (gap <= 0.0f || gap >= nearestGap) continue;
        const ds::Vec3 right = rightOf(there.direction);
        const float otherOffset = glm::dot(at - there.position, right);
        if (std::abs(otherOffset) > 12.0f) continue;  // off the road
        const ds::RigidBody* otherBody = other->getComponent<ds::RigidBody>();
        const float otherSpeed = otherBody != nullptr ? glm::dot(otherBody->velocity(), there.direction) : 0.0f;
        const float closing = ownSpeed - otherSpeed;
        // Not closing in, and not nose to tail (pushing it along): no car in the way.
        if (closing < kClosingSpeed && gap > kCarLength + 1.5f) continue;
        const float across = std::abs(otherOffset - m_tracker.offset);
        if (across > kInTheWay) continue;
        nearestGap = gap;
        // Pass on the side the car is already on, so it does not cut across the other's nose.
        offset = m_tracker.offset < otherOffset ? otherOffset - kPassGap : otherOffset + kPassGap;
        // Centre to centre: the two half lengths and a little room.
        const float stopping = closing * closing / (2.0f * kBraking) + kCarLength + 2.0f;
        brake = across < kBrakeGap && gap < stopping;
    }
    return offset;
}

void CourseFollower::follow() {
    const ds::SceneObject* followed = car.get();
    if (followed == nullptr || m_course.empty()) return;
    const ds::Vec3 position = followed->transform().position();
    const ds::RacingLine::Location here =
        m_located ? m_course.nearest(position, m_carDistance, kSearchWindow) : m_course.nearest(position);
    m_carDistance = here.distance;
    m_located = true;
    const ds::RigidBody* body = followed->getComponent<ds::RigidBody>();
    const float speed = body != nullptr ? glm::length(body->velocity()) : 0.0f;
    const float lead = std::max({leadDistance, leadTime * speed, kMinimumLead});
    const ds::RacingLine::Location ahead = m_course.at(here.distance + lead);
    // Passing a car or pulling off holds the target at its own offset from the line; otherwise
    // the driver keeps its own line.
    const float offset = m_lateral != 0.0f ? m_lateral : sideOffset;
    transform().setPosition(ahead.position + rightOf(ahead.direction) * offset + ds::kUp * heightOffset);
}

}  // namespace Torvane
