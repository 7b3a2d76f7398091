#include <gtest/gtest.h>

#include <cmath>

#include "ai/AiCarContrtoller.h"
#include "ai/CourseFollower.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "tests/scenes/RaceFixture.h"

namespace scenes::test {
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
