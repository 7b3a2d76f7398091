#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "ai/AiCarContrtoller.h"
#include "ai/CourseFollower.h"
#include "ai/ReverseWhenStuck.h"
#include "ai/Sensors.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/Autopilot.h"
#include "tests/scenes/RaceFixture.h"

namespace scenes::test {
namespace {

// Between the walls (7 m either side of the centre line) a car's centre is at most 7 m less half
// its width from the line; a centre further out than this has left the road.
constexpr float kOnRoad = 6.0f;  // m

/// Counts the collisions its object gets.
class HitCounter : public ds::Component {
public:
    int hits = 0;

protected:
    void onCollisionEnter(const ds::Collision&) override { ++hits; }
};

std::vector<double> raceLapTimes(std::uint64_t seed) {
    RaceFixture race(seed);
    for (int slot = 0; slot < 3; ++slot) race.addAi(slot);
    race.addPlayer(3);
    race.start();
    EXPECT_TRUE(race.runLaps(3, 150.0f));
    std::vector<double> times;
    for (const auto& e : race.entries) {
        SCOPED_TRACE(e.car->name());
        EXPECT_GE(e.laps->lapCount, 3);
        EXPECT_LT(e.widestOffset, kOnRoad);
        times.insert(times.end(), e.laps->lapTimes().begin(), e.laps->lapTimes().end());
    }
    return times;
}

TEST(TestCourseTest, ThreeAiCarsAndTheAutopilotDriveThreeLapsOnTheRoadTheSameWayTwice) {
    const std::vector<double> first = raceLapTimes(42);
    const std::vector<double> second = raceLapTimes(42);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);  // to the last bit
}

TEST(TestCourseTest, AiCarPushedIntoAWallBacksOutAndGoesOn) {
    RaceFixture race;
    // On the main straight beside its outer wall (the wall's face is at x = 42).
    RaceFixture::Entry& entry = race.addAiAt({40.5f, 0.8f, 0.0f}, ds::kQuatIdentity);
    ds::SceneObject& car = *entry.car;
    // A heavy block (a stand-in for another car) that closes in from the left and pins it there.
    ds::SceneObject& pusher = race.engine.createObject("Pusher");
    pusher.transform().setPosition({38.3f, 0.9f, 0.5f});
    pusher.addComponent<ds::BoxCollider>().size = {1.0f, 1.4f, 5.0f};
    auto& pusherBody = pusher.addComponent<ds::RigidBody>();
    pusherBody.isKinematic = true;
    race.start(0.5f);
    auto* controller = car.getComponent<Torvane::AiCarContrtoller>();
    auto* recovery = car.getComponent<Torvane::ReverseWhenStuck>();

    for (int frame = 0; frame < 600 && !recovery->TakingReverse; ++frame) {
        const ds::Vec3 at = pusher.transform().position();
        // Against the car's left side (the car is 2.3 m wide), a little into it.
        pusherBody.movePosition({std::min(at.x + 0.02f, 42.0f - 2.3f - 0.5f + 0.02f), at.y, at.z});
        race.frame();
    }
    ASSERT_TRUE(recovery->TakingReverse) << "no reverse within 10 s pinned to the wall";
    race.engine.destroy(pusher);  // the other car drives off

    const ds::Vec3 atStart = car.transform().position();
    const ds::Vec3 heading = car.transform().forward();
    bool disabledWhileReversing = true;
    bool rolledBack = false;
    while (recovery->TakingReverse) {
        disabledWhileReversing = disabledWhileReversing && !controller->enabled();
        rolledBack = rolledBack || controller->carVelocity.z < -0.5f;
        race.frame();
    }
    EXPECT_TRUE(disabledWhileReversing);
    EXPECT_TRUE(rolledBack);
    EXPECT_TRUE(controller->enabled());
    EXPECT_LT(glm::dot(car.transform().position() - atStart, heading), -0.5f) << "it should have backed up";

    const float progress = entry.laps->progress();
    race.run(15.0f);
    EXPECT_GT(entry.laps->progress() - progress, 150.0f) << "it should drive on round the course";
    EXPECT_GT(car.transform().up().y, 0.9f) << "on its wheels";
}

/// Runs one AI car from a standstill down the main straight past z = 25, with or without a box
/// across the right half of its path there; returns how it passed.
struct Pass {
    float x = 0.0f;
    int hits = 0;
    bool sawObstacle = false;
};
Pass passBox(bool withBox) {
    TestCourse::Layout layout;
    layout.obstacles = false;
    RaceFixture race(1, layout);
    RaceFixture::Entry& entry = race.addAiAt({35.0f, 0.8f, -5.0f}, ds::kQuatIdentity);
    HitCounter* counter = nullptr;
    if (withBox) {
        // From 0.5 m right of the car's line to the outer wall: only the right-hand ray sees it.
        ds::SceneObject& box = race.engine.createObject("Box");
        box.setTag("OBSTACLE");
        box.transform().setPosition({37.5f, 0.6f, 25.0f});
        box.addComponent<ds::BoxCollider>().size = {4.0f, 1.2f, 1.0f};
        counter = &box.addComponent<HitCounter>();
    }
    race.start(0.5f);
    const auto* sensors = entry.car->getComponent<Torvane::Sensors>();
    Pass pass;
    for (int frame = 0; frame < 600 && entry.car->transform().position().z < 25.0f; ++frame) {
        race.frame();
        pass.sawObstacle = pass.sawObstacle || sensors->obstacleInPath;
    }
    pass.x = entry.car->transform().position().x;
    if (counter != nullptr) pass.hits = counter->hits;
    return pass;
}

TEST(TestCourseTest, AiCarSteersAwayFromAnObstacleItsSensorSees) {
    const Pass clear = passBox(false);
    const Pass avoiding = passBox(true);
    EXPECT_FALSE(clear.sawObstacle);
    EXPECT_TRUE(avoiding.sawObstacle);
    // The car is 2.3 m wide: from its line it must move at least 0.65 m left to clear the box.
    EXPECT_LT(avoiding.x, clear.x - 0.65f);
    EXPECT_EQ(avoiding.hits, 0);
}

/// One tuned-up AI car from the far end of a long straight into the hairpin at its end and on down
/// the back straight, its follower planning for the bends or not; returns how wide of the centre
/// line it went, how fast it got and how often its body struck a wall.
struct Hairpin {
    float widest = 0.0f;
    float fastest = 0.0f;
    bool round = false;
    int wallHits = 0;
};
Hairpin runHairpin(float cornerSpeedScale) {
    TestCourse::Layout layout;
    layout.obstacles = false;
    layout.straightLength = 240.0f;
    layout.bendRadius = 12.0f;
    layout.bendSpeed = 10.0f;  // about what the car's grip holds on that radius
    RaceFixture race(1, layout);
    RaceFixture::Entry& entry = race.addAiAt({12.0f, 0.8f, -110.0f}, ds::kQuatIdentity);
    AiCarTemplate::setTopSpeed(*entry.car, 40.0f);
    entry.car->getComponent<Torvane::AiCarContrtoller>()->accelerationForce *= 2.0f;
    auto* follower = entry.car->getComponent<Torvane::AiCarContrtoller>()
                         ->TargetTransform->getComponent<Torvane::CourseFollower>();
    follower->cornerSpeedScale = cornerSpeedScale;
    follower->plannedBraking = 4.0f;
    auto& hits = entry.car->addComponent<HitCounter>();
    race.start(0.5f);
    const float from = entry.laps->progress();
    Hairpin result;
    // Down the straight (230 m), round the hairpin (38 m) and 30 m on.
    for (int frame = 0; frame < 1800 && !result.round; ++frame) {
        race.frame();
        result.fastest = std::max(result.fastest, glm::length(entry.car->getComponent<ds::RigidBody>()->velocity()));
        result.round = entry.laps->progress() - from > 300.0f;
    }
    result.widest = entry.widestOffset;
    result.wallHits = hits.hits;
    return result;
}

TEST(TestCourseTest, AiCarBrakesBeforeAHairpinAtTheEndOfAStraightAndStaysOnTheRoad) {
    const Hairpin planned = runHairpin(1.0f);
    EXPECT_TRUE(planned.round);
    EXPECT_EQ(planned.wallHits, 0);
    // Clear of the outer wall, which a car's centre touches at 5.85 m.
    EXPECT_LT(planned.widest, 5.0f);
    EXPECT_GT(planned.fastest, 30.0f) << "flat out down the straight, not crawling";
    // The same car left to its own speed arrives too fast to make the turn and hits the wall.
    const Hairpin unplanned = runHairpin(0.0f);
    EXPECT_GT(unplanned.wallHits, 0);
}

}  // namespace
}  // namespace scenes::test
