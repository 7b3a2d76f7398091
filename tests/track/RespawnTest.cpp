#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "tests/race/RaceFixture.h"
#include "track/CarRespawn_Flip.h"
#include "track/RaceCourse.h"
#include "track/RespawnSystem.h"

namespace game::testing {
namespace {

/// A race scene with ground under the track and a car body carrying the respawn rules.
struct RespawnFixture : RaceFixture {
    RespawnFixture() {
        build(0, 2);
        ds::SceneObject& ground = engine.createObject("Ground");
        auto& box = ground.addComponent<ds::BoxCollider>();
        box.size = {400.0f, 1.0f, 400.0f};
        box.center = {0.0f, -0.5f, 0.0f};
        ds::SceneObject& car = engine.createObject("Car");
        car.transform().setPosition({0.0f, 1.0f, 0.0f});
        body = &car.addComponent<ds::RigidBody>();
        car.addComponent<ds::BoxCollider>().size = {1.8f, 0.8f, 4.0f};
        respawn = &car.addComponent<RespawnSystem>();
        flip = &car.addComponent<CarRespawn_Flip>();
        frames(1);
    }
    ds::Collider& volume(const std::string& tag, const ds::Vec3& position, float yawDegrees = 0.0f) {
        ds::SceneObject& object = engine.createObject(tag);
        object.setTag(tag);
        object.transform().setPosition(position);
        object.transform().setEulerAngles({0.0f, yawDegrees, 0.0f});
        auto& box = object.addComponent<ds::BoxCollider>();
        box.isTrigger = true;
        return box;
    }

    ds::RigidBody* body = nullptr;
    RespawnSystem* respawn = nullptr;
    CarRespawn_Flip* flip = nullptr;
};

TEST_F(RespawnFixture, LeavingTheBoundsOverGroundPlacesTheCarOnTheLastCheckpointAtOnce) {
    ds::Collider& a = volume("CenterPoint", {10.0f, 1.0f, 0.0f});
    ds::Collider& b = volume("CenterPoint", {20.0f, 1.0f, 5.0f}, 90.0f);
    ds::HookDispatch::triggerEnter(*respawn, a);
    ds::HookDispatch::triggerEnter(*respawn, b);
    body->setVelocity({5.0f, 0.0f, 0.0f});
    ds::HookDispatch::triggerExit(*respawn, volume("OutOfBounds", {0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(body->object().transform().position(), ds::Vec3(20.0f, 1.0f, 5.0f));
    EXPECT_NEAR(body->object().transform().eulerAngles().y, 90.0f, 0.01f);
    EXPECT_FALSE(respawn->isOutOfBounds);
    EXPECT_TRUE(body->useGravity);
    EXPECT_EQ(body->velocity(), ds::kVec3Zero);
}

TEST_F(RespawnFixture, LeavingTheBoundsBeforeAnyCheckpointReturnsToTheSpawnPoint) {
    manager->spawnPoint->transform().setPosition({-30.0f, 1.0f, 12.0f});
    ds::HookDispatch::triggerExit(*respawn, volume("OutOfBounds", {0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(body->object().transform().position(), ds::Vec3(-30.0f, 1.0f, 12.0f));
    EXPECT_FALSE(respawn->respawnPoint);
}

// With no checkpoint and no spawn point the car stays put, and that is said once until there is a
// place to go again, not at every collider's exit and every press.
TEST_F(RespawnFixture, NowhereToGoIsSaidOncePerStreak) {
    const auto said = [mark = ds::Log::mark()] {
        std::size_t count = 0;
        for (const ds::Log::Line& line : ds::Log::linesSince(mark)) count += line.text.find("no checkpoint and no spawn point") != std::string::npos;
        return count;
    };
    manager->spawnPoint.reset();
    ds::Collider& bounds = volume("OutOfBounds", {0.0f, 0.0f, 0.0f});
    for (int i = 0; i < 3; ++i) ds::HookDispatch::triggerExit(*respawn, bounds);
    respawn->RespawnClicked();
    EXPECT_EQ(said(), 1u);
    EXPECT_FALSE(respawn->isOutOfBounds);

    ds::HookDispatch::triggerEnter(*respawn, volume("CenterPoint", {10.0f, 1.0f, 0.0f}));
    ds::HookDispatch::triggerExit(*respawn, bounds);
    EXPECT_EQ(body->object().transform().position(), ds::Vec3(10.0f, 1.0f, 0.0f));
    respawn->respawnPoint.reset();
    ds::HookDispatch::triggerExit(*respawn, bounds);
    ds::HookDispatch::triggerExit(*respawn, bounds);
    EXPECT_EQ(said(), 2u);
}

TEST_F(RespawnFixture, OffTheWorldTheCarIsPulledWithGravityOffUntilGroundIsBelow) {
    ds::HookDispatch::triggerEnter(*respawn, volume("CenterPoint", {0.0f, 1.0f, 0.0f}));
    body->object().transform().setPosition({300.0f, -20.0f, 0.0f});  // past the ground's edge
    frames(1);
    ds::HookDispatch::triggerExit(*respawn, volume("OutOfBounds", {0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(respawn->isOutOfBounds);
    frames(5);
    EXPECT_FALSE(body->useGravity);
    EXPECT_LT(body->velocity().x, -1.0f);  // heading back
    for (int i = 0; i < 600 && respawn->isOutOfBounds; ++i) frames(1);
    EXPECT_FALSE(respawn->isOutOfBounds);
    EXPECT_NEAR(body->object().transform().position().x, 0.0f, 0.5f);
}

TEST_F(RespawnFixture, AnUpsideDownCarIsRightedInTheSameFrame) {
    const ds::Quat start = flip->initialRotation;
    body->object().transform().setEulerAngles({0.0f, 0.0f, 180.0f});
    body->setAngularVelocity({0.0f, 0.0f, 3.0f});
    frames(1);
    EXPECT_GT(body->object().transform().up().y, 0.99f);
    EXPECT_NEAR(glm::dot(body->object().transform().rotation(), start), 1.0f, 1e-4f);
    EXPECT_TRUE(flip->flipped);
    frames(1);
    EXPECT_FALSE(flip->flipped);
}

// The button on a car lying on its roof and sliding: it is put on the checkpoint facing the
// checkpoint's way (not the start's), upright and at rest, and stays so once physics has run.
TEST_F(RespawnFixture, TheButtonPutsTheCarOnTheCheckpointFacingAlongTheCourse) {
    ds::HookDispatch::triggerEnter(*respawn, volume("CenterPoint", {20.0f, 0.6f, 5.0f}, 90.0f));
    body->object().transform().setEulerAngles({0.0f, -90.0f, 180.0f});
    body->setVelocity({0.0f, 0.0f, 8.0f});
    body->setAngularVelocity({1.0f, 0.0f, 0.0f});
    respawn->RespawnClicked();
    EXPECT_EQ(body->velocity(), ds::kVec3Zero);
    EXPECT_EQ(body->angularVelocity(), ds::kVec3Zero);
    frames(10);
    const ds::Transform& car = body->object().transform();
    EXPECT_GT(glm::dot(car.forward(), ds::Vec3(1.0f, 0.0f, 0.0f)), 0.99f);
    EXPECT_GT(car.up().y, 0.99f);
    EXPECT_NEAR(car.position().x, 20.0f, 0.1f);
}

// Righted, a car faces the way the course runs where it turned over, whichever way the start
// faced and whichever way it lay.
TEST_F(RespawnFixture, AFlippedCarIsRightedFacingAlongTheCourse) {
    ds::SceneObject& track = engine.createObject("Course");
    auto& course = track.addComponent<RaceCourse>();
    // Past the car the course runs towards -x; the car started facing +z.
    course.setCourse(ds::RacingLine::make({{{60, 0, -40}, 20}, {{60, 0, 0}, 20}, {{-60, 0, 0}, 20}}, false).value());
    frames(1);
    for (const float yaw : {0.0f, 90.0f, 180.0f, -135.0f}) {
        SCOPED_TRACE(yaw);
        body->object().transform().setPosition({5.0f, 1.0f, 2.0f});
        body->object().transform().setEulerAngles({0.0f, yaw, 180.0f});
        body->setVelocity({0.0f, 0.0f, 6.0f});
        frames(1);
        const ds::Transform& car = body->object().transform();
        EXPECT_GT(glm::dot(car.forward(), ds::Vec3(-1.0f, 0.0f, 0.0f)), 0.99f);
        EXPECT_GT(car.up().y, 0.99f);
        EXPECT_EQ(body->velocity(), ds::kVec3Zero);
        frames(1);
    }
}

// With no course to go by (a test track, the garage) a rolled car keeps its own heading.
TEST_F(RespawnFixture, OffACourseAFlippedCarKeepsItsHeading) {
    body->object().transform().setEulerAngles({0.0f, 90.0f, 150.0f});
    frames(1);
    EXPECT_GT(glm::dot(body->object().transform().forward(), ds::Vec3(1.0f, 0.0f, 0.0f)), 0.99f);
    EXPECT_GT(body->object().transform().up().y, 0.99f);
}

TEST_F(RespawnFixture, ACarOnItsSideIsNotFlipped) {
    body->object().transform().setEulerAngles({0.0f, 0.0f, 89.5f});  // on its side, up axis level
    body->setAngularVelocity(ds::kVec3Zero);
    body->isKinematic = true;
    frames(1);
    EXPECT_FALSE(flip->flipped);
}

TEST(FlipRuleTest, ACarIsFlippedOnlyOnceItsUpAxisPointsDown) {
    const struct {
        float rollDegrees;
        bool flipped;
    } rows[] = {{90.0f, false}, {-90.0f, false}, {100.0f, true}, {135.0f, true}, {180.0f, true}, {-135.0f, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rollDegrees);
        RaceWorld world;
        world.build(0, 2);
        ds::SceneObject& car = world.engine.createObject("Car");
        auto& body = car.addComponent<ds::RigidBody>();
        body.isKinematic = true;
        auto& flip = car.addComponent<CarRespawn_Flip>();
        world.frames(1);
        car.transform().setEulerAngles({0.0f, 0.0f, row.rollDegrees});
        world.frames(1);
        EXPECT_EQ(flip.flipped, row.flipped);
        // A flipped car is righted in that same frame; one on its side is left as it is.
        EXPECT_EQ(car.transform().up().y > 0.99f, row.flipped);
    }
}

}  // namespace
}  // namespace game::testing
