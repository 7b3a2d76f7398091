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
// Passing: a car's size and the room kept beside another car.
constexpr float kPassGap = 3.6f;           // m between the centres when passing
// m more beside the player's car: its driver holds its line whoever is beside it, and a touch at
// speed costs the player the race.
constexpr float kPlayerRoom = 1.0f;
constexpr float kInTheWay = 2.8f;          // m: closer than this across, a car is in the way
constexpr float kBrakeGap = 2.2f;          // m: closer than this across, the bodies overlap
constexpr float kCarLength = 4.6f;          // m
constexpr float kCarHalfWidth = 1.15f;     // m
constexpr float kWallMargin = 1.0f;        // m kept off the road's edge when passing
constexpr float kWallMarginPerSpeed = 0.02f;  // s: and this much more per m/s of speed
constexpr float kRoomAhead = 25.0f;        // m on from here where the road must be wide enough too
constexpr float kClearAhead = 3.0f;        // m clear of the passed car's nose before rejoining the line
constexpr float kCrossRoom = 4.0f;         // m behind a car needed to cross to its far side
constexpr float kAlongside = kCarLength + 1.0f;  // m along: closer, a car is beside this one
constexpr float kBehindLook = 45.0f;       // m behind that a car alongside, passing or closing is watched
constexpr float kClosingSpeed = 2.0f;      // m/s faster than the car ahead before it matters
constexpr float kFollowRoom = 8.0f;        // m kept behind a car followed, beyond its length: clear of the sensor rays
constexpr float kFollowTime = 0.15f;       // s of the own speed kept behind it too
constexpr float kPassPatience = 3.0f;      // s out of line without gaining before a pass is given up
constexpr float kPassLookTime = 2.5f;      // s of closing at which a car ahead is near enough to pass
constexpr float kPassLookMax = 40.0f;      // m
constexpr float kPassBendLook = 60.0f;     // m past the car ahead where no tight bend may lie
constexpr float kPassBendSlack = 3.0f;     // m/s: a bend this much slower than the car counts as tight
constexpr float kDraftRange = 30.0f;       // m behind a car within which its slipstream helps
constexpr float kDraftGain = 0.06f;        // × top speed right behind it
constexpr float kSlowPass = 22.0f;         // m/s below which a pass may start in any bend
constexpr float kInsideLook = 40.0f;       // m ahead where the course's turn decides the inside
constexpr float kInsideTurn = 0.2f;        // sine of the turn over that stretch that makes a bend
constexpr float kYieldLook = 25.0f;        // m behind that a much faster car is let by, at least
constexpr float kYieldTime = 2.5f;         // s of its closing speed behind, beyond that
constexpr float kYieldClosing = 4.0f;      // m/s faster than this car
constexpr float kLateralRate = 4.0f;       // m/s the target moves across the road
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
        .field("roadHalfWidth", &CourseFollower::roadHalfWidth)
        .property("carDistance", [](const CourseFollower& f) { return f.carDistance(); })
        .property("driven", [](const CourseFollower& f) { return f.driven(); })
        .property("turningBack", [](const CourseFollower& f) { return f.turningBack(); })
        .property("passing", [](const CourseFollower& f) { return f.passing(); })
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
    m_rivalCount = m_others.size();
    engine.findObjectsWithTag("Player", m_foundPlayers);
    for (ds::SceneObject* player : m_foundPlayers) m_others.emplace_back(*player);
    // Filled every step: room for all of them now, so the steps do not allocate.
    m_seen.reserve(m_others.size());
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
        float followSpeed = std::numeric_limits<float>::infinity();
        if (++m_othersAge >= kOthersRefresh || m_others.empty()) refreshOthers();
        float draft = 1.0f;
        float wanted = passingOffset(brake, followSpeed, draft);
        if (m_pullingOff) {
            // To the side, unless that is where a car in the way is passed.
            if (!m_passing) wanted = (m_tracker.offset >= 0.0f ? 1.0f : -1.0f) * pullOffOffset;
            // Aside first (a braking car turns badly), then to rest.
            brake = brake || std::abs(m_tracker.offset) > 0.5f * pullOffOffset;
        }
        // The target eases across the road: a jump of it would be a swerve.
        if (!m_lateralSet) m_lateral = sideOffset;
        m_lateralSet = true;
        const float across = kLateralRate * dt;
        m_lateral += std::clamp(wanted - m_lateral, -across, across);
        m_speedLimit = std::min(plannedSpeed(), followSpeed);
        if (controller != nullptr) {
            controller->holdBrake = brake;
            controller->speedLimit = m_speedLimit;
            controller->slipstream = draft;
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
    m_lateral = sideOffset;
    m_passing.reset();
    // Restarting from rest takes a few seconds: the next window starts here.
    m_crawlSeconds = 0.0f;
    m_crawlSamples.clear();
    m_stillFrom = m_tracker.driven;
}

float RoadWidth::at(float distance, float fallback) const {
    if (halfWidths.empty() || spacing <= 0.0f) return fallback;
    const float place = std::max(distance, 0.0f) / spacing;
    const std::size_t last = halfWidths.size() - 1;
    const auto i = std::min(static_cast<std::size_t>(place), last);
    const std::size_t j = std::min(i + 1, last);
    const float t = std::clamp(place - static_cast<float>(i), 0.0f, 1.0f);
    return halfWidths[i] + (halfWidths[j] - halfWidths[i]) * t;
}

bool CourseFollower::laneFree(const Seen& ahead, float offset, float edge) const {
    if (std::abs(offset) > edge + 0.01f) return false;
    for (const Seen& other : m_seen) {
        if (other.car == ahead.car) continue;
        // Anything from beside this car to just past the one passed, in the lane it would take.
        if (other.gap < -kAlongside || other.gap > ahead.gap + kCarLength + kClearAhead) continue;
        if (std::abs(other.offset - offset) < kInTheWay) return false;
    }
    return true;
}

float CourseFollower::passingOffset(bool& brake, float& followSpeed, float& draft) {
    const ds::SceneObject* followed = car.get();
    const ds::RigidBody* body = followed != nullptr ? followed->getComponent<ds::RigidBody>() : nullptr;
    if (body == nullptr || !m_tracker.onCourse) {
        m_passing.reset();
        return sideOffset;
    }
    const float dt = engine().time().fixedDeltaTime();
    const float ownSpeed = glm::dot(body->velocity(), m_tracker.direction);
    const float own = m_tracker.offset;
    const float look = std::clamp(ownSpeed * ownSpeed / (2.0f * kBraking) + kMinLook, kMinLook, kMaxLook);
    m_seen.clear();
    for (std::size_t i = 0; i < m_others.size(); ++i) {
        ds::SceneObject* other = m_others[i].get();
        if (other == nullptr || !other->activeInHierarchy()) continue;
        const ds::Vec3 at = other->transform().position();
        const ds::RacingLine::Location there = m_course.nearest(at, m_tracker.lineDistance, look + 5.0f);
        const float gap = ds::CourseTracker::signedStep(m_course, m_tracker.lineDistance, there.distance);
        if (gap < -kBehindLook || gap > look) continue;
        const float offset = glm::dot(at - there.position, rightOf(there.direction));
        if (std::abs(offset) > 12.0f) continue;  // off the road
        const ds::RigidBody* otherBody = other->getComponent<ds::RigidBody>();
        const float speed = otherBody != nullptr ? glm::dot(otherBody->velocity(), there.direction) : 0.0f;
        m_seen.push_back(Seen{other, gap, offset, speed, i >= m_rivalCount ? kPassGap + kPlayerRoom : kPassGap});
    }
    // The room to either side: the narrower of the road here and a little ahead.
    const float half = std::min(halfWidthAt(m_tracker.lineDistance), halfWidthAt(m_tracker.lineDistance + kRoomAhead));
    // Beside another car at speed a slide carries further: keep further off the walls.
    const float edge = std::max(half - kCarHalfWidth - kWallMargin - kWallMarginPerSpeed * std::max(ownSpeed, 0.0f), 0.0f);
    const float followGap = kCarLength + kFollowRoom + kFollowTime * std::max(ownSpeed, 0.0f);

    // A pass under way lasts until this car is clear ahead of the one passed, or it is given up
    // when the other pulls away or holds its place for long.
    const Seen* passed = nullptr;
    if (m_passing) {
        for (const Seen& other : m_seen) {
            if (other.car == m_passing.get()) passed = &other;
        }
        // Not gaining on it, behind or alongside: side by side for long is no pass, and a risk.
        if (passed != nullptr && passed->gap > -kCarLength) {
            m_passStalled = ownSpeed - passed->speed < 0.5f ? m_passStalled + dt : 0.0f;
        }
        if (passed == nullptr || passed->gap < -(kCarLength + kClearAhead) || m_passStalled > kPassPatience) {
            // Given up rather than made: back in line a while before the next try.
            if (m_passStalled > kPassPatience) m_passRetry = kPassPatience;
            m_passing.reset();
            passed = nullptr;
        }
    }
    m_passRetry = std::max(m_passRetry - dt, 0.0f);
    if (!m_passing) m_passStalled = 0.0f;
    // The nearest car ahead in this car's own lane that it is catching, or is already held up by.
    const Seen* blocking = nullptr;
    for (const Seen& other : m_seen) {
        if (&other == passed || other.gap <= 0.0f || (blocking != nullptr && other.gap >= blocking->gap)) continue;
        if (std::abs(other.offset - own) > kInTheWay) continue;
        if (ownSpeed - other.speed < kClosingSpeed && other.gap > followGap) continue;
        blocking = &other;
    }
    // A pass starts close behind the other, and not into a bend taken near the limit: there the
    // cars slide wide, and one beside another has nowhere to go. Nor on a car already beside this
    // one: that car is passing it, and two cars passing each other at once run side by side.
    bool slowPass = false;
    const bool mayPass = [&] {
        if (passed != nullptr || blocking == nullptr) return false;
        if (m_passRetry > 0.0f || blocking->gap < kAlongside) return false;
        const float closing = std::max(ownSpeed - blocking->speed, 0.0f);
        const float near = std::max(followGap + kFollowRoom, kCarLength + kFollowRoom + kPassLookTime * closing);
        if (blocking->gap > std::min(near, kPassLookMax)) return false;
        if (cornerSpeedScale <= 0.0f) return true;
        const float span = blocking->gap + kPassBendLook;
        if (cornerSpeedScale * m_course.lowestTargetSpeed(m_tracker.lineDistance, span) > ownSpeed - kPassBendSlack) return true;
        // Slow, through a hairpin say, a pass on the inside is safe, and the inside is the short way.
        slowPass = ownSpeed < kSlowPass;
        return slowPass;
    }();
    if (mayPass) {
        // On the inside of a bend ahead, else on the side it is already on, so it does not cut
        // across the other's nose; to the far side only with room behind the other to cross.
        const ds::Vec3 later = m_course.at(m_tracker.lineDistance + kInsideLook).direction;
        const float turn = glm::dot(glm::cross(flat(m_tracker.direction), flat(later)), ds::kUp);
        const float near = std::abs(turn) > kInsideTurn ? (turn > 0.0f ? 1.0f : -1.0f) : own < blocking->offset ? -1.0f : 1.0f;
        for (const float side : {near, -near}) {
            // Slow through a bend only on its inside: the outside car is pushed to the wall.
            if (side != near && (slowPass || blocking->gap < kCarLength + kCrossRoom)) continue;
            if (!laneFree(*blocking, blocking->offset + side * blocking->room, edge)) continue;
            m_passing = blocking->car;
            m_passSide = side;
            passed = blocking;
            blocking = nullptr;
            break;
        }
    }
    float wanted = sideOffset;
    if (passed != nullptr) {
        wanted = std::clamp(passed->offset + m_passSide * passed->room, -edge, edge);
        if (std::abs(wanted - passed->offset) < kInTheWay && passed->gap > 0.0f) {
            // The road narrows, or the other has drifted across: no room beside it. Drop back,
            // unless already ahead: the other drops back then, and two cars each holding to the
            // other's speed slow each other to a standstill.
            followSpeed = std::max(passed->speed - 2.0f, 0.0f);
            m_passing.reset();
            blocking = passed;
            passed = nullptr;
            wanted = sideOffset;
        }
    }
    // A much faster car closing from behind in this car's lane is let by, over to this car's own
    // side of it where the road has room, rather than be run into: a driver that does not steer
    // round others (the autopilot) gets by too.
    if (passed == nullptr && !m_pullingOff) {
        for (const Seen& other : m_seen) {
            const float closing = other.speed - ownSpeed;
            if (closing < kYieldClosing || std::abs(other.offset - own) > kInTheWay) continue;
            // Time to get across before it arrives.
            if (other.gap > -kCarLength || other.gap < -std::max(kYieldLook, kYieldTime * closing)) continue;
            const float side = own >= other.offset ? 1.0f : -1.0f;
            const float aside = std::clamp(other.offset + side * other.room, -edge, edge);
            if (std::abs(aside - other.offset) >= kInTheWay) wanted = aside;
        }
    }
    // A car alongside (passing this one, say) gets a car's width of room, on its own side; after
    // a pass given up, this car drops back behind it.
    for (const Seen& other : m_seen) {
        if (&other == passed || std::abs(other.gap) > kAlongside) continue;
        // Only behind another: of two cars doing this side by side, one must go on.
        if (m_passRetry > 0.0f && other.gap > 0.0f) followSpeed = std::min(followSpeed, std::max(other.speed - 2.0f, 0.0f));
        if (std::abs(other.offset - wanted) >= other.room) continue;
        const float away = own < other.offset ? -1.0f : 1.0f;
        wanted = std::clamp(other.offset + away * other.room, -edge, edge);
    }
    // No room to pass: follow, never faster than the speed it can shed before the following gap.
    if (blocking != nullptr) {
        const float room = blocking->gap - followGap;
        const float cap = room >= 0.0f ? blocking->speed + std::sqrt(2.0f * kBraking * room)
                                       : std::max(blocking->speed + 0.5f * room, 0.0f);
        followSpeed = std::min(followSpeed, cap);
    }
    // Close behind a car in its lane the air is stiller: the car keeps pulling, and can pass.
    for (const Seen& other : m_seen) {
        if (other.gap <= 0.0f || other.gap > kDraftRange || std::abs(other.offset - own) > kInTheWay) continue;
        draft = std::max(draft, 1.0f + kDraftGain * (1.0f - other.gap / kDraftRange));
    }
    // Still behind and in the way of the car it is closing on: brake before the bodies meet.
    for (const Seen* ahead : {blocking, passed}) {
        if (ahead == nullptr || ahead->gap <= 0.0f) continue;
        const float closing = std::max(ownSpeed - ahead->speed, 0.0f);
        const float stopping = closing * closing / (2.0f * kBraking) + kCarLength + 2.0f;
        brake = brake || (std::abs(ahead->offset - own) < kBrakeGap && ahead->gap < stopping);
    }
    return wanted;
}

float CourseFollower::halfWidthAt(float distance) const {
    float wrapped = distance;
    if (m_course.closed() && m_course.length() > 0.0f) {
        wrapped = std::fmod(distance, m_course.length());
        if (wrapped < 0.0f) wrapped += m_course.length();
    }
    return roadWidth ? roadWidth->at(wrapped, roadHalfWidth) : roadHalfWidth;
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
    // Before the first step the driver's own line; then wherever passing or pulling off eases it.
    const float offset = m_lateralSet ? m_lateral : sideOffset;
    transform().setPosition(ahead.position + rightOf(ahead.direction) * offset + ds::kUp * heightOffset);
}

}  // namespace Torvane
