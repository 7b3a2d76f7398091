#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixture.h"

namespace ds::test {
namespace {

using RigidBodyTest = PhysicsFixture;

TEST_F(RigidBodyTest, FallsUnderGravityOnlyWhenItUsesIt) {
    RigidBody& falling = sphereBody("Falling", Vec3(0.0f, 10.0f, 0.0f), 0.0f);
    RigidBody& floating = sphereBody("Floating", Vec3(5.0f, 10.0f, 0.0f), 0.0f);
    falling.angularDrag = floating.angularDrag = 0.0f;
    floating.useGravity = false;
    step(50);
    // Semi-implicit Euler: v = g·t exactly, y drops g·dt²·n(n+1)/2.
    EXPECT_NEAR(falling.velocity().y, -9.81f, 1e-3f);
    EXPECT_NEAR(falling.position().y, 10.0f - 9.81f * kStep * kStep * 50.0f * 51.0f / 2.0f, 1e-3f);
    EXPECT_EQ(floating.velocity(), kVec3Zero);
    EXPECT_EQ(floating.position(), Vec3(5.0f, 10.0f, 0.0f));

    // Switching gravity off mid-flight keeps the speed it has; on again, it accelerates again.
    falling.useGravity = false;
    step(10);
    EXPECT_NEAR(falling.velocity().y, -9.81f, 1e-3f);
    Physics::setGravity(engine, Vec3(0.0f, 0.0f, 5.0f));
    falling.useGravity = true;
    step(1);
    EXPECT_NEAR(falling.velocity().z, 5.0f * kStep, 1e-5f);
}

TEST_F(RigidBodyTest, DragDecaysVelocityEachStep) {
    RigidBody& body = sphereBody("Body", Vec3(0.0f, 50.0f, 0.0f), 0.0f);
    body.useGravity = false;
    body.drag = 2.0f;
    body.angularDrag = 5.0f;
    step(1);
    body.setVelocity(Vec3(10.0f, 0.0f, 0.0f));
    body.setAngularVelocity(Vec3(0.0f, 4.0f, 0.0f));
    step(3);
    // v ← v / (1 + drag·dt) per step.
    EXPECT_NEAR(body.velocity().x, 10.0f / std::pow(1.0f + 2.0f * kStep, 3.0f), 1e-4f);
    EXPECT_NEAR(body.angularVelocity().y, 4.0f / std::pow(1.0f + 5.0f * kStep, 3.0f), 1e-4f);
}

TEST_F(RigidBodyTest, ForceModesChangeVelocityAsWorkedOutByHand) {
    // A 2 kg body, no gravity, one step of 0.02 s; push of (10, 0, 0) in each mode.
    const struct {
        const char* name;
        ForceMode mode;
        float expectedDeltaV;
    } rows[] = {
        {"force: F/m·dt", ForceMode::Force, 10.0f / 2.0f * 0.02f},
        {"acceleration: a·dt", ForceMode::Acceleration, 10.0f * 0.02f},
        {"impulse: J/m", ForceMode::Impulse, 10.0f / 2.0f},
        {"velocity change: v", ForceMode::VelocityChange, 10.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RigidBody& body = sphereBody(row.name, Vec3(0.0f, 20.0f, 0.0f), 0.0f, 2.0f);
        body.useGravity = false;
        body.addForce(Vec3(10.0f, 0.0f, 0.0f), row.mode);
        step(1);
        EXPECT_NEAR(body.velocity().x, row.expectedDeltaV, 1e-5f);
        // Gone after the step it acted in.
        step(1);
        EXPECT_NEAR(body.velocity().x, row.expectedDeltaV, 1e-5f);
        engine.destroy(body.object());
    }
}

TEST_F(RigidBodyTest, TorqueAndOffCentreForcesFollowTheGameYawConvention) {
    RigidBody& spun = boxBody("Spun", Vec3(0.0f, 20.0f, 0.0f), Vec3(1.0f));
    RigidBody& pushed = boxBody("Pushed", Vec3(10.0f, 20.0f, 0.0f), Vec3(1.0f));
    for (RigidBody* b : {&spun, &pushed}) {
        b->useGravity = false;
        b->angularDrag = 0.0f;
    }
    step(1);
    // Positive torque about +y: the nose (+z) turns toward +x, to the right.
    spun.addTorque(Vec3(0.0f, 1.0f, 0.0f), ForceMode::VelocityChange);
    // Forward push on the right side of the nose: the car yaws left.
    pushed.addForceAtPosition(Vec3(0.0f, 0.0f, 1.0f), Vec3(10.5f, 20.0f, 0.5f), ForceMode::Impulse);
    step(10);
    EXPECT_GT(spun.angularVelocity().y, 0.0f);
    EXPECT_GT(spun.transform().forward().x, 0.05f);
    EXPECT_LT(pushed.angularVelocity().y, 0.0f);
    EXPECT_LT(pushed.transform().forward().x, -0.001f);
    EXPECT_GT(pushed.velocity().z, 0.0f);
    // The same turn measured with the game's own signed angle: positive to the right.
    EXPECT_GT(signedAngleDegrees(kForward, spun.transform().forward(), kUp), 0.0f);
}

TEST_F(RigidBodyTest, KinematicBodyDropsForcesAndStartsAtRestWhenReleased) {
    RigidBody& body = sphereBody("Body", Vec3(0.0f, 10.0f, 0.0f), 0.5f);
    body.isKinematic = true;
    step(1);
    body.addForce(Vec3(0.0f, 0.0f, 1000.0f), ForceMode::Impulse);
    body.addTorque(Vec3(0.0f, 1000.0f, 0.0f), ForceMode::VelocityChange);
    step(5);
    EXPECT_EQ(body.position(), Vec3(0.0f, 10.0f, 0.0f));
    // Pushed while kinematic, released in the same step: the push is dropped, never stored.
    body.addForce(Vec3(0.0f, 0.0f, 1000.0f), ForceMode::Impulse);
    body.isKinematic = false;
    body.useGravity = false;
    step(1);
    EXPECT_EQ(body.velocity(), kVec3Zero);
    EXPECT_EQ(body.angularVelocity(), kVec3Zero);

    // A kinematic body follows movePosition and reports the velocity of the sweep.
    body.isKinematic = true;
    step(1);
    body.movePosition(Vec3(0.0f, 10.0f, 1.0f));
    step(1);
    EXPECT_EQ(body.position(), Vec3(0.0f, 10.0f, 1.0f));
    EXPECT_NEAR(body.velocity().z, 1.0f / kStep, 1e-2f);
}

TEST_F(RigidBodyTest, CentreOfMassMovesCheaplyAndChangesHowForcesTurnTheBody) {
    RigidBody& body = boxBody("Car", Vec3(0.0f, 20.0f, 0.0f), Vec3(2.0f, 1.0f, 4.0f), 100.0f);
    body.useGravity = false;
    body.angularDrag = 0.0f;
    step(1);
    EXPECT_NEAR(body.worldCenterOfMass().z, 0.0f, 1e-6f);
    body.centerOfMass = Vec3(0.0f, 0.0f, 1.0f);
    step(1);
    // The object stays where it is; only the point the body turns about moves.
    EXPECT_NEAR(body.position().z, 0.0f, 1e-6f);
    EXPECT_NEAR(body.worldCenterOfMass().z, 1.0f, 1e-6f);
    // A force through the object's origin is now behind the centre of mass: pushing right there
    // turns the nose left (negative yaw).
    body.addForceAtPosition(Vec3(100.0f, 0.0f, 0.0f), body.position(), ForceMode::Impulse);
    step(1);
    EXPECT_LT(body.angularVelocity().y, 0.0f);
    // Moving it back and forth every step leaves the pose alone.
    body.setAngularVelocity(kVec3Zero);
    body.setVelocity(kVec3Zero);
    const Vec3 before = body.position();
    for (int i = 0; i < 20; ++i) {
        body.centerOfMass = i % 2 == 0 ? Vec3(0.0f, -0.5f, 0.3f) : Vec3(0.0f, 0.2f, -0.4f);
        step(1);
    }
    EXPECT_NEAR(glm::length(body.position() - before), 0.0f, 1e-5f);
}

// A body of one collider at its centre of mass collides with the bare shape; once the centre
// of mass moves off it the collider must stay where the object is, and back again.
TEST_F(RigidBodyTest, LoneColliderStaysOnTheObjectAsTheCentreOfMassMovesOffAndBack) {
    ground();
    RigidBody& ball = sphereBody("Ball", Vec3(0.0f, 2.0f, 0.0f), 0.5f);
    RigidBody& crate = boxBody("Crate", Vec3(5.0f, 2.0f, 0.0f), Vec3(1.0f, 1.0f, 1.0f));
    stepFor(2.0f);
    struct Case {
        Vec3 centerOfMass;
    };
    for (const Case& c : {Case{Vec3(0.0f, -0.3f, 0.0f)}, Case{Vec3(0.2f, 0.3f, 0.0f)}, Case{Vec3(0.0f)}}) {
        SCOPED_TRACE(testing::Message() << "centre of mass y " << c.centerOfMass.y);
        ball.centerOfMass = c.centerOfMass;
        crate.centerOfMass = c.centerOfMass;
        stepFor(2.0f);
        EXPECT_NEAR(ball.position().y, 0.5f, 0.02f);
        EXPECT_NEAR(crate.position().y, 0.5f, 0.02f);
        const RaycastHit hit = Physics::raycast(engine, crate.position() + Vec3(0.0f, 5.0f, 0.0f), Vec3(0.0f, -1.0f, 0.0f));
        EXPECT_EQ(hit.collider.get(), crate.object().getComponent<Collider>());
        EXPECT_NEAR(hit.point.y, crate.position().y + 0.5f, 0.02f);
    }
}

// Contacts pair the two sides' frictions to the surface friction of 0.6.
constexpr float kGroundFriction = 0.6f;

TEST_F(RigidBodyTest, ABoxOnASlopeStaysBelowTheFrictionAngleAndSlidesAboveIt) {
    const float frictionAngle = glm::degrees(std::atan(kGroundFriction));  // about 31 degrees
    const struct {
        float slopeDegrees;
        bool slides;
    } rows[] = {{frictionAngle - 11.0f, false}, {frictionAngle - 4.0f, false}, {frictionAngle + 6.0f, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.slopeDegrees);
        Engine e;
        SceneObject& slope = e.createObject("Slope");
        slope.transform().setEulerAngles(Vec3(row.slopeDegrees, 0.0f, 0.0f));
        slope.addComponent<BoxCollider>().size = Vec3(20.0f, 1.0f, 60.0f);
        // Resting on the slope's top face, its faces parallel to it.
        SceneObject& box = e.createObject("Box");
        box.transform().setRotation(slope.transform().rotation());
        box.transform().setPosition(slope.transform().rotation() * Vec3(0.0f, 0.5f + 0.25f + 0.001f, 0.0f));
        box.addComponent<BoxCollider>().size = Vec3(1.0f, 0.5f, 1.0f);
        RigidBody& body = box.addComponent<RigidBody>();
        body.drag = 0.0f;
        for (int i = 0; i < 25; ++i) e.runFrame(kStep);  // settled on the face
        const Vec3 settled = body.position();
        for (int i = 0; i < 150; ++i) e.runFrame(kStep);
        const float moved = glm::length(body.position() - settled);
        if (row.slides) {
            EXPECT_GT(moved, 1.0f);
        } else {
            EXPECT_LT(moved, 0.05f);
        }
    }
}

TEST_F(RigidBodyTest, ABodySlidingAtSpeedStopsWhereFrictionSaysItShould) {
    for (const float speed : {5.0f, 10.0f, 20.0f}) {
        SCOPED_TRACE(speed);
        Engine e;
        SceneObject& floor = e.createObject("Ground");
        floor.transform().setPosition(Vec3(0.0f, -0.5f, 0.0f));
        floor.addComponent<BoxCollider>().size = Vec3(400.0f, 1.0f, 400.0f);
        SceneObject& box = e.createObject("Box");
        box.transform().setPosition(Vec3(0.0f, 0.25f, 0.0f));
        box.addComponent<BoxCollider>().size = Vec3(1.0f, 0.5f, 1.0f);
        RigidBody& body = box.addComponent<RigidBody>();
        body.drag = 0.0f;
        for (int i = 0; i < 10; ++i) e.runFrame(kStep);
        const Vec3 start = body.position();
        body.setVelocity(Vec3(0.0f, 0.0f, speed));
        for (int i = 0; i < 500 && (i < 2 || glm::length(body.velocity()) > 0.01f); ++i) e.runFrame(kStep);
        const float expected = speed * speed / (2.0f * kGroundFriction * 9.81f);
        EXPECT_NEAR(body.position().z - start.z, expected, 0.1f * expected);
        EXPECT_LT(glm::length(body.velocity()), 0.05f) << "at rest";
    }
}

TEST_F(RigidBodyTest, RestsOnTheGroundAndTeleportsWhenItsTransformIsSet) {
    ground();
    RigidBody& body = sphereBody("Ball", Vec3(0.0f, 2.0f, 0.0f), 0.5f);
    stepFor(3.0f);
    EXPECT_NEAR(body.position().y, 0.5f, 0.02f);
    EXPECT_NEAR(body.velocity().y, 0.0f, 0.05f);
    body.setVelocity(Vec3(0.0f, 0.0f, 0.0f));
    body.transform().setPosition(Vec3(30.0f, 5.0f, 0.0f));
    step(1);
    EXPECT_NEAR(body.position().x, 30.0f, 1e-4f);
    EXPECT_LT(body.position().y, 5.0f);
}

}  // namespace
}  // namespace ds::test
