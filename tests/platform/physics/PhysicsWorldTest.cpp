/*
 * Checks the lifetime and repeatability of physics worlds: equal seeds give equal runs, a world
 * ends with its scene, gravity is kept per world, and an object can outlive the world it was in.
 * The tests make their own engines instead of using the fixture, because several need two of them
 * or a scene reload. Every scene load is followed by at least one frame before its effects are
 * read.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "PhysicsFixture.h"
#include "platform/physics/ConfigurableJoint.h"

namespace ds::test {
namespace {

/// A pile of bodies knocking into each other with forces, a joint and rays every step; returns
/// every body's pose and velocity as raw bits.
std::vector<float> runPile(Engine& engine) {
    SceneObject& floor = engine.createObject("Ground");
    floor.transform().setPosition(Vec3(0.0f, -0.5f, 0.0f));
    floor.addComponent<BoxCollider>().size = Vec3(50.0f, 1.0f, 50.0f);
    std::vector<RigidBody*> bodies;
    for (int i = 0; i < 12; ++i) {
        SceneObject& o = engine.createObject("Body");
        // Small sideways offsets make the column topple into itself instead of stacking: body 4
        // starts at x = 0.3, y = 5.4, z = 0.
        o.transform().setPosition(Vec3(0.3f * static_cast<float>(i % 3), 1.0f + 1.1f * static_cast<float>(i), 0.2f * static_cast<float>(i % 2)));
        if (i % 2 == 0) o.addComponent<SphereCollider>().radius = 0.5f;
        else o.addComponent<BoxCollider>().size = Vec3(0.9f);
        RigidBody& b = o.addComponent<RigidBody>();
        b.mass = 1.0f + static_cast<float>(i);
        bodies.push_back(&b);
    }
    auto& joint = bodies[1]->object().addComponent<ConfigurableJoint>();
    joint.connectedBody = bodies[0];
    joint.yDrive = JointDrive{500.0f, 20.0f, 1e6f};
    for (int frame = 0; frame < 150; ++frame) {
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            // Drawn from the engine's own generator, so the seed alone decides the pushes; adding
            // or reordering draws changes the whole run.
            const float s = static_cast<float>(engine.random().range(-1.0f, 1.0f));
            // The point of attack is off the body's position, so each push also turns the body.
            bodies[i]->addForceAtPosition(Vec3(s * 20.0f, 0.0f, 5.0f), bodies[i]->position() + Vec3(0.1f, 0.0f, 0.2f));
            // The result is dropped; the ray is cast so that queries between steps are part of
            // what must repeat.
            Physics::raycast(engine, bodies[i]->position(), -kUp, 3.0f);
        }
        engine.runFrame(Time::kFixedDeltaTime);
    }
    std::vector<float> state;
    for (RigidBody* b : bodies) {
        // Thirteen floats per body, nine here and four for the rotation, make 156 for the pile.
        for (const Vec3 v : {b->position(), b->velocity(), b->angularVelocity()}) state.insert(state.end(), {v.x, v.y, v.z});
        const Quat q = b->rotation();
        state.insert(state.end(), {q.w, q.x, q.y, q.z});
    }
    return state;
}

TEST(PhysicsWorldTest, SameInputsGiveTheSameRunBitForBit) {
    std::vector<float> first, second;
    {
        // This engine is gone before the second is made, so the second run would differ if it
        // depended on state left behind in the process.
        Engine engine(Engine::Options{.seed = 7});
        first = runPile(engine);
    }
    {
        Engine engine(Engine::Options{.seed = 7});
        second = runPile(engine);
    }
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

TEST(PhysicsWorldTest, TheWorldGoesWithItsScene) {
    Engine engine;
    // The scene's builder runs on each load and points these at the components it has just made.
    Ref<RigidBody> body;
    Ref<Collider> collider;
    engine.registerScene(0, "Arena", [&](Scene& scene) {
        SceneObject& o = scene.createObject("Ball");
        o.transform().setPosition(Vec3(0.0f, 5.0f, 0.0f));
        collider = &o.addComponent<SphereCollider>();
        body = &o.addComponent<RigidBody>();
    });
    engine.registerScene(1, "Empty", [](Scene&) {});
    engine.loadScene(0);
    engine.runFrame(Time::kFixedDeltaTime);
    ASSERT_TRUE(body);
    // Valid only until the next scene load, which ends this world.
    PhysicsWorld* arenaWorld = PhysicsWorld::find(engine.activeScene());
    ASSERT_NE(arenaWorld, nullptr);
    engine.runFrame(Time::kFixedDeltaTime);
    EXPECT_LT(body->position().y, 5.0f);
    EXPECT_EQ(arenaWorld->bodyCount(), 1u);

    engine.loadScene(1);
    engine.runFrame(Time::kFixedDeltaTime);
    EXPECT_FALSE(body);
    EXPECT_FALSE(collider);
    // An empty scene has no world at all, and the raycast that follows must still answer with a
    // miss.
    EXPECT_EQ(PhysicsWorld::find(engine.activeScene()), nullptr);
    EXPECT_FALSE(Physics::raycast(engine, Vec3(0.0f, 10.0f, 0.0f), -kUp, 100.0f));
    engine.loadScene(0);
    engine.runFrame(Time::kFixedDeltaTime);
    engine.runFrame(Time::kFixedDeltaTime);
    ASSERT_TRUE(body);
    // One body, not two: nothing of the first load's world carries over.
    EXPECT_EQ(PhysicsWorld::find(engine.activeScene())->bodyCount(), 1u);
    EXPECT_TRUE(Physics::raycast(engine, Vec3(0.0f, 10.0f, 0.0f), -kUp, 100.0f));
}

TEST(PhysicsWorldTest, GravityBelongsToOneWorld) {
    // Two engines in one process, as tests make them: turning one world's gravity sideways
    // leaves the other's falling straight down, and a scene loaded afresh starts at the default.
    Engine first;
    first.registerScene(0, "Arena", [](Scene& scene) {
        SceneObject& o = scene.createObject("Ball");
        o.transform().setPosition(Vec3(0.0f, 10.0f, 0.0f));
        o.addComponent<RigidBody>();
    });
    first.loadScene(0);
    first.runFrame(Time::kFixedDeltaTime);
    PhysicsWorld::of(first.activeScene()).setGravity(Vec3(0.0f, 0.0f, 5.0f));
    {
        Engine second;
        RigidBody& falling = second.createObject("Ball").addComponent<RigidBody>();
        EXPECT_EQ(Physics::gravity(second), PhysicsWorld::kDefaultGravity);
        second.runFrame(Time::kFixedDeltaTime);
        EXPECT_NEAR(falling.velocity().y, -9.81f * Time::kFixedDeltaTime, 1e-5f);
        EXPECT_EQ(falling.velocity().z, 0.0f);
    }
    EXPECT_EQ(Physics::gravity(first), Vec3(0.0f, 0.0f, 5.0f));
    RigidBody* ball = first.activeScene().find("Ball")->getComponent<RigidBody>();
    // The ball has already fallen for a frame, so the checks compare the change over one step: z
    // gains 5 · dt while y stays exactly as it was.
    const Vec3 before = ball->velocity();
    first.runFrame(Time::kFixedDeltaTime);
    EXPECT_NEAR(ball->velocity().z - before.z, 5.0f * Time::kFixedDeltaTime, 1e-5f);
    EXPECT_EQ(ball->velocity().y, before.y);

    first.loadScene(0);
    first.runFrame(Time::kFixedDeltaTime);
    EXPECT_EQ(Physics::gravity(first), PhysicsWorld::kDefaultGravity);
}

TEST(PhysicsWorldTest, ObjectsKeptAcrossLoadsOutliveTheWorldSafely) {
    Engine engine;
    engine.registerScene(0, "A", [](Scene&) {});
    SceneObject& o = engine.createObject("Kept");
    o.addComponent<SphereCollider>();
    RigidBody& b = o.addComponent<RigidBody>();
    engine.keepAcrossLoads(o);
    engine.runFrame(Time::kFixedDeltaTime);
    engine.loadScene(0);
    engine.runFrame(Time::kFixedDeltaTime);
    engine.runFrame(Time::kFixedDeltaTime);
    // Its world went with the old scene; the body reads as at rest and ignores pushes.
    b.addForce(Vec3(1.0f), ForceMode::Impulse);
    // Exactly zero, although the body fell for a frame before the load.
    EXPECT_EQ(b.velocity(), kVec3Zero);
    // Destroying the object must also work when the world its body and collider belonged to no
    // longer exists.
    engine.destroy(o);
    engine.runFrame(Time::kFixedDeltaTime);
}

}  // namespace
}  // namespace ds::test
