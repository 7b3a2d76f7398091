#include <gtest/gtest.h>

#include <cmath>

#include "ai/AiCarContrtoller.h"
#include "ai/CourseFollower.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/RigidBody.h"
#include "scenes/AiCarTemplate.h"
#include "tests/scenes/RaceFixture.h"

namespace scenes::test {

/// Counts the contacts its car's body makes with any part of another car.
class CarContacts : public ds::Component {
    DS_COMPONENT(CarContacts)
public:
    ds::Ref<ds::SceneObject> other;
    int count = 0;
    static void describe(ds::TypeBuilder<CarContacts>& /*t*/) {}

protected:
    void onCollisionEnter(const ds::Collision& contact) override {
        const ds::Collider* collider = contact.collider.get();
        for (const ds::SceneObject* o = collider != nullptr ? &collider->object() : nullptr; o != nullptr; o = o->parent()) {
            if (o == other.get()) ++count;
        }
    }
};
DS_DEFINE_COMPONENT(CarContacts, ds::Component)

namespace {

// On the test course the main straight runs along x = 35 heading +z.
constexpr float kStraightX = 35.0f;

TEST(AiRecoveryTest, ACarFacingAgainstTheCourseTurnsBackAndRacesOn) {
    TestCourse::Layout layout;
    layout.obstacles = false;
    // Facing straight back down the straight, and at an angle to it.
    for (const float yaw : {180.0f, 130.0f}) {
        SCOPED_TRACE(yaw);
        RaceFixture race(1, layout);
        RaceFixture::Entry& entry =
            race.addAiAt({kStraightX, 0.8f, 10.0f}, ds::quatFromEulerDegrees({0.0f, yaw, 0.0f}));
        race.start(0.5f);
        race.run(10.0f);
        const float progress = entry.laps->progress();
        race.run(5.0f);
        // Round the course the right way (a lap is about 380 m): a car driving it backwards
        // loses ground instead.
        EXPECT_GT(entry.laps->progress() - progress, 60.0f);
        EXPECT_LT(race.course.distanceFromCentre(entry.car->transform().position()), 6.0f);
    }
}

TEST(AiRecoveryTest, ACarStoppedInTheWayIsPassedNotPushed) {
    TestCourse::Layout layout;
    layout.obstacles = false;
    layout.straightLength = 240.0f;
    RaceFixture race(1, layout);
    // The player's car, parked on the racing line with nobody driving it, far down a straight
    // that a rival comes along at race speed.
    ds::SceneObject& parked =
        race.engine.instantiate(*race.playerTemplate, {kStraightX, 0.8f, 100.0f}, race.course.spawnRotation());
    RaceFixture::Entry& entry = race.addAiAt({kStraightX, 0.8f, -110.0f}, ds::kQuatIdentity);
    auto* controller = entry.car->getComponent<Torvane::AiCarContrtoller>();
    // Tuned up the way the race tracks tune their rivals: full drive to 18 m/s, none at 30 m/s.
    controller->accelerationForce *= 1.7f;
    controller->accelerationCurve =
        ds::AnimationCurve({{0.0f, 1.0f, 0.0f, 0.0f}, {0.18f, 0.9f, -2.25f, -2.25f}, {0.3f, 0.0f, -7.5f, 0.0f}});
    race.start(0.5f);
    const ds::Vec3 parkedAt = parked.transform().position();
    float fastest = 0.0f;
    for (int frame = 0; frame < 900 && entry.car->transform().position().z < 115.0f; ++frame) {
        race.frame();
        fastest = std::max(fastest, glm::length(entry.car->getComponent<ds::RigidBody>()->velocity()));
    }
    EXPECT_GT(entry.car->transform().position().z, 115.0f) << "it should get past";
    EXPECT_GT(fastest, 22.0f) << "it came by at speed";
    EXPECT_LT(glm::length(parked.transform().position() - parkedAt), 1.0f) << "without shoving the parked car";
}

// Two rivals on one line down a long straight, the faster one behind: with room it pulls out,
// goes by and takes the line again; on a road too narrow to pass it follows instead. Neither
// touches the other or the walls.
TEST(AiRecoveryTest, AFasterCarPassesASlowerOneWhereThereIsRoomAndFollowsWhereThereIsNot) {
    struct Case {
        const char* name;
        float roadWidth;
        bool passes;
    };
    for (const Case& c : {Case{"wide road", 14.0f, true}, Case{"narrow road", 6.5f, false}}) {
        SCOPED_TRACE(c.name);
        TestCourse::Layout layout;
        layout.obstacles = false;
        layout.straightLength = 400.0f;
        layout.roadWidth = c.roadWidth;
        RaceFixture race(1, layout);
        race.entries.reserve(2);
        RaceFixture::Entry& slow = race.addAiAt({kStraightX, 0.8f, -150.0f}, ds::kQuatIdentity, 0);
        RaceFixture::Entry& fast = race.addAiAt({kStraightX, 0.8f, -185.0f}, ds::kQuatIdentity, 1);
        AiCarTemplate::setTopSpeed(*slow.car, 16.0f);
        AiCarTemplate::setTopSpeed(*fast.car, 30.0f);
        for (RaceFixture::Entry* e : {&slow, &fast}) {
            auto* follower =
                e->car->getComponent<Torvane::AiCarContrtoller>()->TargetTransform->getComponent<Torvane::CourseFollower>();
            follower->roadHalfWidth = 0.5f * c.roadWidth;
        }
        auto& contacts = fast.car->addComponent<CarContacts>();
        contacts.other = *slow.car;
        race.start(0.5f);
        auto* follower =
            fast.car->getComponent<Torvane::AiCarContrtoller>()->TargetTransform->getComponent<Torvane::CourseFollower>();
        float widest = 0.0f;
        bool pulledOut = false;
        // Down the straight, until the first of them nears the bend at its end.
        while (fast.car->transform().position().z < 190.0f && slow.car->transform().position().z < 190.0f &&
               race.engine.time().time() < 40.0f) {
            race.frame();
            widest = std::max(widest, std::abs(fast.car->transform().position().x - kStraightX));
            pulledOut = pulledOut || follower->passing();
        }
        const float lead = fast.car->transform().position().z - slow.car->transform().position().z;
        EXPECT_EQ(contacts.count, 0) << "no contact between the two";
        // Off the line by a car's width and a little, never near the walls.
        EXPECT_LT(widest, 0.5f * c.roadWidth - 1.3f);
        if (c.passes) {
            EXPECT_TRUE(pulledOut);
            EXPECT_GT(lead, 20.0f) << "it should be well past";
            EXPECT_GT(widest, 2.5f) << "passing beside it, not through it";
            EXPECT_LT(std::abs(fast.car->transform().position().x - kStraightX), 1.0f) << "back on the line";
        } else {
            EXPECT_LT(lead, -4.0f) << "still behind";
            EXPECT_GT(lead, -25.0f) << "close behind: held up, not stopped";
        }
    }
}

TEST(AiRecoveryTest, ARivalLetsAMuchFasterCarByRatherThanBeRunInto) {
    TestCourse::Layout layout;
    layout.obstacles = false;
    layout.straightLength = 400.0f;
    RaceFixture race(1, layout);
    race.entries.reserve(2);
    // The player's car under the autopilot, which keeps to the line whatever is on it, and a slow
    // rival on that line ahead of it.
    RaceFixture::Entry& player = race.addPlayer(0);
    RaceFixture::Entry& slow = race.addAiAt({kStraightX, 0.8f, -120.0f}, ds::kQuatIdentity, 0);
    AiCarTemplate::setTopSpeed(*slow.car, 14.0f);
    auto& contacts = player.car->addComponent<CarContacts>();
    contacts.other = *slow.car;
    race.start(0.5f);
    while (player.car->transform().position().z < 150.0f && race.engine.time().time() < 40.0f) race.frame();
    EXPECT_EQ(contacts.count, 0) << "let by, not run into";
    EXPECT_GT(player.car->transform().position().z - slow.car->transform().position().z, 20.0f) << "well past";
    EXPECT_LT(slow.widestOffset, 0.5f * layout.roadWidth - 1.3f) << "aside, clear of the wall";
}

TEST(AiRecoveryTest, AFinishedCarPullsOffTheRacingLineAndStops) {
    TestCourse::Layout layout;
    layout.obstacles = false;
    RaceFixture race(1, layout);
    RaceFixture::Entry& entry = race.addAiAt({kStraightX, 0.8f, -60.0f}, ds::kQuatIdentity);
    race.start(0.5f);
    race.run(3.0f);
    auto* controller = entry.car->getComponent<Torvane::AiCarContrtoller>();
    const float speed = glm::length(entry.car->getComponent<ds::RigidBody>()->velocity());
    ASSERT_GT(speed, 10.0f);
    controller->TargetTransform->getComponent<Torvane::CourseFollower>()->pullOff();
    race.run(2.0f);  // the finish line makes it kinematic now
    EXPECT_GT(race.course.distanceFromCentre(entry.car->transform().position()), 2.5f);
    EXPECT_LT(glm::length(entry.car->getComponent<ds::RigidBody>()->velocity()), speed) << "slowing to rest";
}

TEST(AiRecoveryTest, ACarBeachedOffItsWheelsIsPutBackOnTheCourse) {
    TestCourse::Layout layout;
    layout.obstacles = false;
    RaceFixture race(1, layout);
    // A post under the middle of the car holds its wheels off the road.
    ds::SceneObject& post = race.engine.createObject("Post");
    post.transform().setPosition({kStraightX, 1.0f, 10.0f});
    post.addComponent<ds::BoxCollider>().size = {0.6f, 2.0f, 0.6f};
    RaceFixture::Entry& entry = race.addAiAt({kStraightX, 2.6f, 10.0f}, ds::kQuatIdentity);
    // A modest drive: a strong one slides the car off the post's top by itself.
    entry.car->getComponent<Torvane::AiCarContrtoller>()->accelerationForce = 480.0f;
    race.start(0.5f);
    race.run(1.0f);
    const float held = entry.laps->progress();
    race.run(3.0f);
    ASSERT_LT(std::abs(entry.laps->progress() - held), 3.0f) << "the post should hold it";
    race.run(15.0f);
    EXPECT_GT(entry.laps->progress() - held, 60.0f) << "racing again";
}

TEST(AiRecoveryTest, ACarCrawlingAlongIsPutBackOnTheCourse) {
    TestCourse::Layout layout;
    layout.obstacles = false;
    RaceFixture race(1, layout);
    // An engine too weak to do more than creep (a wrecked car, say): it makes progress, far too
    // little for a race, but never stands still long enough for the stuck rule.
    RaceFixture::Entry& entry = race.addAiAt({kStraightX, 0.8f, -60.0f}, ds::kQuatIdentity);
    auto* controller = entry.car->getComponent<Torvane::AiCarContrtoller>();
    controller->accelerationForce = 10.0f;
    auto* follower = controller->TargetTransform->getComponent<Torvane::CourseFollower>();
    race.start(0.5f);
    const float from = entry.laps->progress();
    race.run(0.5f * follower->crawlSeconds);
    const float crawled = entry.laps->progress() - from;
    ASSERT_GT(crawled, 3.0f) << "it should creep, not stand";
    ASSERT_LT(crawled, 0.4f * follower->crawlDistance) << "too slow to race";
    // Within the crawl window it is moved ahead: one frame's step far longer than creeping gives.
    float largestStep = 0.0f;
    ds::Vec3 last = entry.car->transform().position();
    for (int frame = 0; frame < static_cast<int>(60.0f * follower->crawlSeconds); ++frame) {
        race.frame();
        const ds::Vec3 now = entry.car->transform().position();
        largestStep = std::max(largestStep, glm::length(now - last));
        last = now;
    }
    EXPECT_GT(largestStep, 5.0f) << "put back on the course ahead";
}

}  // namespace
}  // namespace scenes::test
