#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "PhysicsFixture.h"
#include "platform/physics/ConfigurableJoint.h"

namespace ds::test {
namespace {

using testing::ElementsAre;

struct ContactEventsTest : PhysicsFixture {
    std::vector<std::string> journal;

    /// A car body (dynamic, no gravity) with a trigger box on a child object, as the game's
    /// cars carry theirs.
    RigidBody& carWithTrigger(const std::string& name, const Vec3& position) {
        RigidBody& car = boxBody(name, position, Vec3(1.0f));
        car.useGravity = false;
        SceneObject& trigger = engine.createObject(name + "Trigger", &car.object());
        trigger.addComponent<BoxCollider>().isTrigger = true;
        trigger.addComponent<ContactLog>(journal, "triggerChild");
        car.object().addComponent<ContactLog>(journal, "carBody");
        return car;
    }

    SceneObject& checkpoint(const Vec3& position) {
        SceneObject& o = engine.createObject("Checkpoint");
        o.transform().setPosition(position);
        auto& box = o.addComponent<BoxCollider>();
        box.isTrigger = true;
        box.size = Vec3(2.0f);
        o.addComponent<ContactLog>(journal, "checkpoint");
        return o;
    }
};

TEST_F(ContactEventsTest, TriggerEnterAndExitReachBothSidesAndTheOwningBody) {
    SceneObject& gate = checkpoint(Vec3(0.0f, 0.0f, 5.0f));
    RigidBody& car = carWithTrigger("Car", Vec3(0.0f, 0.0f, 0.0f));
    step(2);
    EXPECT_TRUE(journal.empty());
    car.setVelocity(Vec3(0.0f, 0.0f, 10.0f));
    stepFor(0.5f);
    // Pairs in creation order (checkpoint, car box, car trigger); within a pair the older side
    // first; a collider's own object, then its body's.
    ASSERT_THAT(journal, ElementsAre("checkpoint triggerEnter Car", "carBody triggerEnter Checkpoint",
                                     "checkpoint triggerEnter CarTrigger", "triggerChild triggerEnter Checkpoint",
                                     "carBody triggerEnter Checkpoint"));
    journal.clear();
    stepFor(1.0f);
    EXPECT_THAT(journal, ElementsAre("checkpoint triggerExit Car", "carBody triggerExit Checkpoint",
                                     "checkpoint triggerExit CarTrigger", "triggerChild triggerExit Checkpoint",
                                     "carBody triggerExit Checkpoint"));
    EXPECT_EQ(gate.getComponent<Collider>()->attachedRigidbody(), nullptr);
    EXPECT_EQ(car.object().child(0).getComponent<Collider>()->attachedRigidbody(), &car);
}

TEST_F(ContactEventsTest, DeactivatingOrDestroyingAColliderEndsItsContactsWithoutExit) {
    const struct {
        const char* name;
        bool destroy;
    } rows[] = {{"deactivated", false}, {"destroyed", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        journal.clear();
        SceneObject& gate = checkpoint(Vec3(0.0f, 0.0f, 0.0f));
        RigidBody& car = carWithTrigger("Car", Vec3(0.0f, 0.0f, 0.0f));
        step(2);
        ASSERT_EQ(journal.size(), 5u);
        journal.clear();
        if (row.destroy) {
            engine.destroy(gate);
        } else {
            gate.setActive(false);
        }
        step(3);
        EXPECT_TRUE(journal.empty());
        // Back again (a new one when destroyed): a fresh enter.
        if (row.destroy) {
            checkpoint(Vec3(0.0f, 0.0f, 0.0f));
        } else {
            gate.setActive(true);
        }
        step(2);
        EXPECT_EQ(journal.size(), 5u);
        engine.destroy(car.object());
        engine.destroy(row.destroy ? *engine.findActiveObject("Checkpoint") : gate);
        step(1);
    }
}

TEST_F(ContactEventsTest, CollisionEnterOnceWithARecordForEachSide) {
    SceneObject& floor = ground();
    floor.addComponent<ContactLog>(journal, "ground");
    RigidBody& ball = sphereBody("Ball", Vec3(0.0f, 1.0f, 0.0f), 0.5f, 2.0f);
    auto& ballLog = ball.object().addComponent<ContactLog>(journal, "ball");
    auto& groundLog = *floor.getComponent<ContactLog>();
    stepFor(2.0f);
    // Resting on the ground afterwards reports nothing more.
    ASSERT_THAT(journal, ElementsAre("ground collisionEnter Ball", "ball collisionEnter Ground"));
    ASSERT_EQ(ballLog.collisions.size(), 1u);
    const Collision& seenByBall = ballLog.collisions[0];
    EXPECT_EQ(seenByBall.collider.get(), floor.getComponent<Collider>());
    EXPECT_FALSE(seenByBall.rigidbody);
    ASSERT_FALSE(seenByBall.contacts.empty());
    // Normals point from the other side toward the receiver: up for the ball.
    EXPECT_NEAR(seenByBall.contacts[0].normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(seenByBall.contacts[0].point.y, 0.0f, 0.05f);
    EXPECT_GT(seenByBall.impulse.y, 0.0f);
    // The ground moved up relative to the falling ball.
    EXPECT_GT(seenByBall.relativeVelocity.y, 0.0f);
    const Collision& seenByGround = groundLog.collisions.at(0);
    EXPECT_EQ(seenByGround.rigidbody.get(), &ball);
    EXPECT_NEAR(seenByGround.contacts.at(0).normal.y, -1.0f, 1e-3f);
}

TEST_F(ContactEventsTest, ChildCollidersMakeOneCompoundBody) {
    ground();
    // A body with no collider of its own and two wheels on children: it rests on both.
    SceneObject& car = engine.createObject("Car");
    car.transform().setPosition(Vec3(0.0f, 2.0f, 0.0f));
    RigidBody& body = car.addComponent<RigidBody>();
    body.mass = 10.0f;
    for (float x : {-1.0f, 1.0f}) {
        SceneObject& wheel = engine.createObject(x < 0 ? "WheelL" : "WheelR", &car);
        wheel.transform().setLocalPosition(Vec3(x, -0.5f, 0.0f));
        wheel.addComponent<SphereCollider>().radius = 0.5f;
        wheel.addComponent<ContactLog>(journal, wheel.name());
    }
    car.addComponent<ContactLog>(journal, "car");
    stepFor(3.0f);
    // The wheels' lowest points rest on y = 0, so the car's origin sits at 1.
    EXPECT_NEAR(body.position().y, 1.0f, 0.03f);
    EXPECT_NEAR(body.rotation().w, 1.0f, 1e-3f);
    EXPECT_EQ(car.child(0).getComponent<Collider>()->attachedRigidbody(), &body);
    // Each wheel and the car body hear their own touch-down, wheel first.
    EXPECT_THAT(journal, ElementsAre("WheelL collisionEnter Ground", "car collisionEnter Ground",
                                     "WheelR collisionEnter Ground", "car collisionEnter Ground"));
}

TEST_F(ContactEventsTest, KinematicBodiesStillSetOffTriggers) {
    checkpoint(Vec3(0.0f, 0.0f, 3.0f));
    RigidBody& car = carWithTrigger("Car", Vec3(0.0f, 0.0f, 0.0f));
    car.isKinematic = true;
    step(1);
    for (int i = 1; i <= 10; ++i) {
        car.movePosition(Vec3(0.0f, 0.0f, 0.3f * static_cast<float>(i)));
        step(1);
    }
    EXPECT_THAT(journal, testing::Contains("carBody triggerEnter Checkpoint"));
}

TEST_F(ContactEventsTest, AJointWithoutCollisionKeepsAWheelOutOfItsCarsTrigger) {
    // A wheel on a joint sits inside its car's trigger volume: with collision off the two bodies
    // do not meet, and neither do the trigger riding on one and the other.
    const struct {
        const char* name;
        bool enableCollision;
        bool removeJointLater;
        std::vector<std::string> expected;
    } rows[] = {
        {"collision off", false, false, {}},
        {"collision on", true, false, {"triggerChild triggerEnter Wheel", "carBody triggerEnter Wheel"}},
        {"joint removed", false, true, {"triggerChild triggerEnter Wheel", "carBody triggerEnter Wheel"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        journal.clear();
        RigidBody& car = carWithTrigger("Car", Vec3(0.0f, 0.0f, 0.0f));
        car.object().child(0).getComponent<BoxCollider>()->size = Vec3(3.0f);
        RigidBody& wheel = sphereBody("Wheel", Vec3(0.0f, -1.0f, 0.0f), 0.3f);
        wheel.useGravity = false;
        auto& joint = wheel.object().addComponent<ConfigurableJoint>();
        joint.connectedBody = car;
        joint.enableCollision = row.enableCollision;
        step(5);
        if (row.removeJointLater) {
            EXPECT_TRUE(journal.empty());
            engine.destroy(joint);
            step(5);
        }
        EXPECT_EQ(journal, row.expected);
        engine.destroy(car.object());
        engine.destroy(wheel.object());
        step();
    }

    // Another body still sets the trigger off.
    journal.clear();
    carWithTrigger("Car", Vec3(0.0f, 0.0f, 0.0f)).object().child(0).getComponent<BoxCollider>()->size = Vec3(3.0f);
    sphereBody("Stranger", Vec3(0.0f, -1.0f, 0.0f), 0.3f).useGravity = false;
    step(2);
    EXPECT_THAT(journal, ElementsAre("triggerChild triggerEnter Stranger", "carBody triggerEnter Stranger"));
}

}  // namespace
}  // namespace ds::test
