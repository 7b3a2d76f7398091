#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "platform/core/Template.h"
#include "platform/physics/ConfigurableJoint.h"

#include <algorithm>

namespace ds::test {
namespace {

using JointTest = PhysicsFixture;

ConfigurableJoint& verticalSpring(RigidBody& wheel, RigidBody* car, float spring, float damper) {
    auto& joint = wheel.object().addComponent<ConfigurableJoint>();
    joint.connectedBody = car;
    joint.xMotion = joint.zMotion = JointMotion::Locked;
    joint.angularXMotion = joint.angularYMotion = joint.angularZMotion = JointMotion::Locked;
    joint.yDrive = JointDrive{spring, damper, 1e9f};
    return joint;
}

TEST_F(JointTest, SpringHoldsAHangingSphereAtMgOverKBelowRest) {
    // 10 kg on 1000 N/m, critically damped (c = 2·√(k·m) = 200): sag = m·g / k = 0.0981 m.
    RigidBody& ball = sphereBody("Ball", Vec3(0.0f, 5.0f, 0.0f), 0.3f, 10.0f);
    ConfigurableJoint& joint = verticalSpring(ball, nullptr, 1000.0f, 200.0f);
    stepFor(5.0f);
    EXPECT_NEAR(ball.position().y, 5.0f - 10.0f * 9.81f / 1000.0f, 1e-4f);
    EXPECT_NEAR(joint.currentOffset().y, -0.0981f, 1e-4f);
    EXPECT_NEAR(ball.position().x, 0.0f, 1e-4f);

    // A spring too stiff for the step on a light wheel (ω·dt = 2) is softened to ω·dt = 1,
    // k = m / dt² = 2500 N/m, and settles there instead of blowing up.
    RigidBody& wheel = sphereBody("Wheel", Vec3(3.0f, 5.0f, 0.0f), 0.3f, 1.0f);
    verticalSpring(wheel, nullptr, 10000.0f, 100.0f);
    stepFor(5.0f);
    EXPECT_NEAR(wheel.position().y, 5.0f - 9.81f / 2500.0f, 1e-4f);

    // The maximum force caps the drive: 50 N cannot hold 98.1 N, so the ball falls away.
    joint.yDrive.maximumForce = 50.0f;
    stepFor(1.0f);
    EXPECT_LT(ball.position().y, 4.0f);
    EXPECT_NEAR(ball.position().x, 0.0f, 1e-3f);  // still on its locked axes
}

TEST_F(JointTest, WheelsOnSpringsCarryACarBody) {
    ground();
    RigidBody& car = boxBody("Car", Vec3(0.0f, 1.0f, 0.0f), Vec3(2.0f, 0.5f, 4.0f), 100.0f);
    std::vector<RigidBody*> wheels;
    for (const Vec3 offset : {Vec3(-1, -0.5f, 1.5f), Vec3(1, -0.5f, 1.5f), Vec3(-1, -0.5f, -1.5f), Vec3(1, -0.5f, -1.5f)}) {
        SceneObject& w = engine.createObject("Wheel", &car.object());
        w.transform().setLocalPosition(offset);
        w.addComponent<SphereCollider>().radius = 0.34f;
        RigidBody& wheel = w.addComponent<RigidBody>();
        wheel.mass = 5.0f;
        auto& joint = verticalSpring(wheel, &car, 10000.0f, 1000.0f);
        joint.angularXMotion = JointMotion::Free;  // the wheel may roll
        wheels.push_back(&wheel);
    }
    stepFor(4.0f);
    // Resting: the car is level, its wheels on the ground, the springs compressed by their share.
    EXPECT_NEAR(car.velocity().y, 0.0f, 0.01f);
    EXPECT_NEAR(car.rotation().w, 1.0f, 1e-3f);
    for (RigidBody* wheel : wheels) EXPECT_NEAR(wheel->position().y, 0.34f, 0.03f);
    const float sag = (100.0f * 9.81f / 4.0f) / 10000.0f;
    EXPECT_NEAR(car.position().y - wheels[0]->position().y, 0.5f - sag, 0.01f);
}

// A car as its template builds it: a body with four wheel bodies below it, each on a joint to it.
SceneObject& buildJointedCar(Scene& scene, bool kinematicBody) {
    SceneObject& root = scene.createObject("Car");
    root.addComponent<BoxCollider>().size = Vec3(2.0f, 0.5f, 4.0f);
    RigidBody& car = root.addComponent<RigidBody>();
    car.mass = 100.0f;
    car.isKinematic = kinematicBody;
    SceneObject& wheels = scene.createObject("Wheels", &root);
    for (const Vec3 offset : {Vec3(-1, -0.5f, 1.5f), Vec3(1, -0.5f, 1.5f), Vec3(-1, -0.5f, -1.5f), Vec3(1, -0.5f, -1.5f)}) {
        SceneObject& w = scene.createObject("Wheel", &wheels);
        w.transform().setLocalPosition(offset);
        w.addComponent<SphereCollider>().radius = 0.34f;
        RigidBody& wheel = w.addComponent<RigidBody>();
        wheel.mass = 5.0f;
        auto& joint = w.addComponent<ConfigurableJoint>();
        joint.connectedBody = &car;
        joint.xMotion = joint.zMotion = JointMotion::Locked;
        joint.yMotion = JointMotion::Limited;
        joint.linearLimit = 0.25f;
        joint.yDrive = JointDrive{10000.0f, 1000.0f, 1e6f};
    }
    return root;
}

TEST_F(JointTest, MovingAFreshCarTreeBeforeItsFirstStepKeepsItTogether) {
    // Placed from a template, then moved by its root before the world has stepped: the wheels
    // must come along at rest, whether the body is dynamic or waiting kinematic for the start.
    ground();
    const Template& dynamicCar =
        engine.templates().add("DynamicCar", [](Scene& scene) -> SceneObject& { return buildJointedCar(scene, false); });
    const Template& waitingCar =
        engine.templates().add("WaitingCar", [](Scene& scene) -> SceneObject& { return buildJointedCar(scene, true); });
    const struct {
        const char* name;
        const Template* source;
        Vec3 moveTo;
    } rows[] = {
        {"dynamic, 5 m along x", &dynamicCar, Vec3(5.0f, 0.9f, 0.0f)},
        {"dynamic, 40 m away and turned", &dynamicCar, Vec3(-30.0f, 0.9f, 25.0f)},
        {"kinematic, 5 m along x", &waitingCar, Vec3(5.0f, 0.9f, 0.0f)},
        {"kinematic, 40 m away and turned", &waitingCar, Vec3(-30.0f, 0.9f, 25.0f)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SceneObject& car = engine.instantiate(*row.source, Vec3(0.0f, 0.9f, 60.0f), kQuatIdentity);
        car.transform().setPosition(row.moveTo);
        if (row.moveTo.x < 0.0f) car.transform().setEulerAngles(Vec3(0.0f, 90.0f, 0.0f));
        float fastest = 0.0f;
        for (int i = 0; i < 50; ++i) {
            step();
            for (RigidBody* body : car.getComponentsInChildren<RigidBody>()) {
                fastest = std::max(fastest, glm::length(body->velocity()));
            }
        }
        EXPECT_LT(fastest, 3.0f);
        const Vec3 at = car.transform().position();
        EXPECT_NEAR(at.x, row.moveTo.x, 0.1f);
        EXPECT_NEAR(at.z, row.moveTo.z, 0.1f);
        for (RigidBody* wheel : car.getComponentsInChildren<RigidBody>()) {
            if (&wheel->object() == &car) continue;
            EXPECT_LT(glm::length(wheel->position() - at), 2.2f);
        }
        engine.destroy(car);
        step();
    }
}

}  // namespace
}  // namespace ds::test
