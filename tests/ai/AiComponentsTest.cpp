#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "ai/AiCarContrtoller.h"
#include "ai/CourseFollower.h"
#include "platform/audio/AudioSource.h"
#include "ai/GravityCustom.h"
#include "ai/RandomTargetPosition.h"
#include "ai/ReferencesAI.h"
#include "ai/Sensors.h"
#include "ai/SkidMarksAi.h"
#include "ai/SkidTrail.h"
#include "ai/VehicleEditorAI.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/TriangleMesh.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "scenes/AiCarTemplate.h"

namespace Torvane {
namespace {

using ds::Vec3;

constexpr float kStep = ds::Time::kFixedDeltaTime;

/// Frames of exactly one physics step and a floor at y = 0.
struct AiFixture : testing::Test {
    void step(int steps = 1) {
        for (int i = 0; i < steps; ++i) engine.runFrame(kStep);
    }
    void floor() {
        // A mesh, not a box: ray casts against a big box come back centimetres short.
        auto mesh = std::make_shared<ds::TriangleMesh>();
        mesh->positions = {{-200, 0, -200}, {-200, 0, 200}, {200, 0, 200}, {200, 0, -200}};
        mesh->indices = {0, 1, 2, 0, 2, 3};  // clockwise seen from above: facing up
        engine.createObject("Floor").addComponent<ds::MeshCollider>().sharedMesh = mesh;
    }
    ds::SceneObject& aiCar(const ds::Vec3& position) {
        const ds::Template& made = scenes::AiCarTemplate::registerWith(engine);
        return engine.instantiate(made, position, ds::kQuatIdentity);
    }

    ds::Engine engine;
};

TEST_F(AiFixture, GravityCustomPullsWithItsOwnGravityWhateverTheWorlds) {
    ds::SceneObject& ball = engine.createObject("Ball");
    ball.transform().setPosition({0.0f, 100.0f, 0.0f});
    auto& body = ball.addComponent<ds::RigidBody>();
    body.mass = 3.0f;
    body.drag = 0.0f;
    ball.addComponent<GravityCustom>();  // -30
    step(50);  // 1 s
    EXPECT_FALSE(body.useGravity);
    EXPECT_NEAR(body.velocity().y, -30.0f, 0.3f);

    // The AI car (with its GravityCustom and world-gravity wheels) drops close to 30 m/s², far
    // from the world's 9.81, in its first half second of free fall.
    ds::SceneObject& car = aiCar({0.0f, 60.0f, 0.0f});
    scenes::AiCarTemplate::release(car);
    step(25);
    const float vy = car.getComponent<ds::RigidBody>()->velocity().y;
    EXPECT_LT(vy, -13.0f);
    EXPECT_GT(vy, -15.5f);
    EXPECT_FLOAT_EQ(car.getComponent<AiCarContrtoller>()->VehicleGravity, -30.0f);
}

TEST_F(AiFixture, TemplateWaitsForTheStartWithTheWheelLayoutApplied) {
    ds::SceneObject& car = aiCar({0.0f, 1.0f, 0.0f});
    auto* controller = car.getComponent<AiCarContrtoller>();
    auto* editor = car.getComponent<VehicleEditorAI>();
    auto* references = car.getComponent<ReferencesAI>();
    EXPECT_FALSE(controller->enabled());
    EXPECT_TRUE(car.getComponent<ds::RigidBody>()->isKinematic);
    EXPECT_TRUE(references->enabled());
    EXPECT_FALSE(editor->enabled());

    const VehicleEditorAI::Layout layout = editor->layout();
    EXPECT_FLOAT_EQ(controller->maxRayLength, layout.maxRayLength);
    EXPECT_EQ(references->wheels->transform().localPosition(), layout.wheels);
    const ds::SceneObject* wheels[] = {references->wheelFL.get(), references->wheelFR.get(), references->wheelRL.get(),
                                       references->wheelRR.get()};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(wheels[i]->transform().localPosition(), layout.wheelPositions[i]);
        EXPECT_FLOAT_EQ(wheels[i]->getComponent<ds::SphereCollider>()->radius, layout.radius);
        const auto* joint = wheels[i]->getComponent<ds::ConfigurableJoint>();
        EXPECT_FLOAT_EQ(joint->yDrive.positionSpring, layout.positionSpring);
        EXPECT_FLOAT_EQ(joint->yDrive.positionDamper, layout.positionDamper);
        EXPECT_FLOAT_EQ(joint->yDrive.maximumForce, 40000.0f);  // the front-left drive's
    }
    // Wheels symmetric about the middle: the grounded centre of mass is the body's origin.
    EXPECT_EQ(controller->centerOfMass_ground, ds::Vec3(0.0f));

    // The skid marks sit 0.03 above the bottom of each wheel and take the controller's width.
    for (const SkidMarksAi* skid : car.getComponentsInChildren<SkidMarksAi>()) {
        EXPECT_NEAR(skid->transform().localPosition().y, 0.03f - layout.radius, 1e-6f);
        EXPECT_FLOAT_EQ(skid->skidMark->startWidth, controller->skidWidth);
        EXPECT_FALSE(skid->skidMark->emitting);
    }

    // With ReferencesAI on, the layout stands whatever the editor's numbers say.
    editor->wheelRadious = 0.5f;
    step(3);
    EXPECT_FLOAT_EQ(references->wheelFL->getComponent<ds::SphereCollider>()->radius, layout.radius);
    // Turning it off hands the layout back to the editor, which applies it every frame.
    references->setEnabled(false);
    EXPECT_TRUE(editor->enabled());
    step(1);
    EXPECT_FLOAT_EQ(references->wheelFL->getComponent<ds::SphereCollider>()->radius, 0.5f);
    EXPECT_FLOAT_EQ(controller->maxRayLength, 0.5f + editor->DeltaRayLength - editor->wheelYPosition);
}

TEST_F(AiFixture, CarMovedOnToItsGridSlotBeforeTheFirstStepDrivesLikeOneMadeThere) {
    // The race places each car after making it: the whole tree jumps with its root, body and
    // wheels alike. Nothing may fly off when the world first steps, and once released the car
    // must do what one made on that spot does.
    floor();
    const Vec3 slot{12.0f, 1.0f, -7.0f};
    const ds::Quat heading = glm::angleAxis(glm::radians(135.0f), ds::kUp);
    ds::SceneObject& moved = aiCar({0.0f, 1.0f, 40.0f});
    moved.transform().setPosition(slot);
    moved.transform().setRotation(heading);
    ds::SceneObject& madeThere = aiCar(slot + Vec3(30.0f, 0.0f, 0.0f));
    madeThere.transform().setRotation(heading);
    const auto bodies = moved.getComponentsInChildren<ds::RigidBody>();
    ASSERT_EQ(bodies.size(), 5u);
    float fastest = 0.0f;
    for (int i = 0; i < 50; ++i) {
        step();
        for (const ds::RigidBody* body : bodies) fastest = std::max(fastest, glm::length(body->velocity()));
    }
    EXPECT_LT(fastest, 3.0f);
    scenes::AiCarTemplate::release(moved);
    scenes::AiCarTemplate::release(madeThere);
    // With no target the released car wanders in a circle; the two runs part only by rounding
    // (their coordinates differ), so compare them over the first second.
    step(50);
    const Vec3 offset = madeThere.transform().position() - Vec3(30.0f, 0.0f, 0.0f) - moved.transform().position();
    EXPECT_LT(glm::length(offset), 0.01f);
    // Speeds by a little more: a car that turns hard grows a rounding difference faster, and
    // one that keeps its grip through every bounce (the ground ray's reach) turns harder.
    EXPECT_LT(glm::length(moved.getComponent<ds::RigidBody>()->velocity() -
                          madeThere.getComponent<ds::RigidBody>()->velocity()),
              0.2f);
}

TEST_F(AiFixture, DisabledControllerPushesNothingAndReleasedOneDrives) {
    floor();
    ds::SceneObject& car = aiCar({0.0f, 1.0f, 0.0f});
    auto* body = car.getComponent<ds::RigidBody>();
    auto* controller = car.getComponent<AiCarContrtoller>();
    ds::SceneObject& target = engine.createObject("Target");
    target.transform().setPosition({0.0f, 0.5f, 80.0f});
    controller->TargetTransform = target;
    step(25);  // settle on the springs, still held
    body->isKinematic = false;
    step(50);
    EXPECT_LT(glm::length(body->velocity()), 0.5f) << "a disabled controller drives nothing";
    EXPECT_FLOAT_EQ(controller->speedValue, 0.0f);

    controller->setEnabled(true);
    step(50);
    EXPECT_TRUE(controller->grounded);
    EXPECT_GT(controller->carVelocity.z, 2.0f);
    // Its last step's push: the drive force at the ground ray's origin, along the car.
    ASSERT_TRUE(controller->lastStep().drive.has_value());
    EXPECT_NEAR(glm::length(controller->lastStep().drive->force), controller->speedValue, 1e-3f);
    // (where the ground ray's origin was before the world moved the car one step on)
    EXPECT_LT(glm::length(controller->lastStep().drive->point - controller->groundCheck->transform().position()),
              controller->carVelocity.z * kStep * 1.5f);

    // Lifted off the ground it is airborne: no pushes, the airborne centre of mass, and the
    // angular drag it had on the ground, which settles a car kicked onto two wheels.
    const float groundedDrag = body->angularDrag;
    ASSERT_GT(groundedDrag, 1.0f);
    body->isKinematic = true;
    car.transform().setPosition({0.0f, 30.0f, 0.0f});
    body->isKinematic = false;
    step(2);
    EXPECT_FALSE(controller->grounded);
    EXPECT_FALSE(controller->lastStep().drive.has_value());
    EXPECT_FLOAT_EQ(body->angularDrag, groundedDrag);
    EXPECT_EQ(body->centerOfMass, controller->CenterOfMass->transform().localPosition());
}

TEST_F(AiFixture, SoundPitchesFromTheEngineCurveWhateverTheNumberOfSources) {
    ds::SceneObject& car = engine.createObject("Car");
    auto& controller = car.addComponent<AiCarContrtoller>();
    controller.engineCurve = ds::AnimationCurve::linear(0.0f, 0.5f, 1.0f, 1.0f);
    controller.curveVelocity = 0.2f;  // pitch 2 × 0.6
    // One source is an authoring slip the game never made; it must not read past the list.
    for (std::size_t count : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(count);
        controller.engineSounds.clear();
        std::vector<ds::AudioSource*> sources;
        for (std::size_t i = 0; i < count; ++i) {
            auto& source = engine.createObject("Sound").addComponent<ds::AudioSource>();
            source.playOnAwake = false;
            sources.push_back(&source);
            controller.engineSounds.emplace_back(source);
        }
        controller.audioControl();
        if (count > 0) {
            EXPECT_FLOAT_EQ(sources[0]->pitch, 1.2f);
        }
        if (count > 1) {
            EXPECT_FLOAT_EQ(sources[1]->pitch, 1.0f);
            EXPECT_TRUE(sources[1]->mute);  // not grounded
        }
        if (count > 2) {
            EXPECT_FLOAT_EQ(sources[2]->pitch, 1.2f);
        }
    }
}

TEST_F(AiFixture, CourseFollowerLeadsItsCarAlongTheCourse) {
    // A loop of 20 × 20 m, anticlockwise from the origin along +z.
    auto course = ds::RacingLine::make({{{0, 0, 0}, 10}, {{0, 0, 20}, 10}, {{-20, 0, 20}, 10}, {{-20, 0, 0}, 10}},
                                       true);
    ASSERT_TRUE(course.ok());
    ds::SceneObject& car = engine.createObject("Car");
    car.transform().setPosition({1.0f, 0.5f, 4.0f});  // 1 m off the course, 4 m along it
    auto& follower = engine.createObject("Target").addComponent<CourseFollower>();
    follower.car = car;
    follower.setCourse(course.value());
    const struct {
        Vec3 car;
        float lead;
        Vec3 target;
    } rows[] = {
        {{1, 0.5f, 4}, 20, {-4, 0, 20}},  // 4 + 20 = 24 m: round the first corner
        {{-19, 0, 3}, 12, {-11, 0, 0}},   // 57 + 12 = 69 m: 9 m along the last side
        {{1, 0, 10}, 2, {0, 0, 15.5f}},    // a lead under 5 m is held at 5.5 m
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.lead);
        car.transform().setPosition(row.car);
        follower.leadDistance = row.lead;
        follower.follow();
        EXPECT_LT(glm::length(follower.transform().position() - row.target), 1e-3f);
    }
}

TEST_F(AiFixture, RandomTargetJumpsAlongTheDiagonalWhenTouched) {
    ds::SceneObject& target = engine.createObject("Target");
    auto& random = target.addComponent<RandomTargetPosition>();
    for (int i = 0; i < 20; ++i) {
        random.setRandomPos();
        const ds::Vec3 p = target.transform().position();
        EXPECT_EQ(p.x, p.z);
        EXPECT_EQ(p.y, 0.0f);
        EXPECT_EQ(p.x, std::floor(p.x));
        EXPECT_GE(p.x, -200.0f);
        EXPECT_LT(p.x, 200.0f);
    }
    target.transform().setPosition({0.0f, 0.0f, 0.0f});
    auto& volume = target.addComponent<ds::SphereCollider>();
    volume.isTrigger = true;
    volume.radius = 2.0f;
    ds::SceneObject& ball = engine.createObject("Ball");
    ball.transform().setPosition({0.0f, 4.0f, 0.0f});
    ball.addComponent<ds::SphereCollider>().radius = 0.5f;
    ball.addComponent<ds::RigidBody>();
    const auto mark = ds::Log::mark();
    step(60);
    EXPECT_TRUE(ds::Log::containsSince(mark, "yes"));
    EXPECT_NE(target.transform().position(), ds::Vec3(0.0f));
}

TEST_F(AiFixture, SensorsSteerRoundWallsAndSteepSlopesButDriveOverRisingRoad) {
    // A plane 6 m ahead across a ray cast level at 1 m: vertical, a steep bank, a ramp.
    struct Row {
        float riseDegrees;
        bool obstacle;
    };
    const Row rows[] = {{90.0f, true}, {60.0f, true}, {25.0f, false}};
    float x = 0.0f;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.riseDegrees);
        x += 50.0f;  // each case on its own, out of the others' rays
        const float rise = glm::radians(row.riseDegrees);
        const Vec3 up{0.0f, std::sin(rise), std::cos(rise)};  // along the plane, away from the car
        const Vec3 foot{x, 0.0f, 6.0f - 1.0f / std::tan(rise)};  // at 1 m up the plane is 6 m ahead
        auto mesh = std::make_shared<ds::TriangleMesh>();
        mesh->positions = {foot + Vec3(-5, 0, 0), foot + Vec3(5, 0, 0), foot + Vec3(5, 0, 0) + up * 10.0f,
                           foot + Vec3(-5, 0, 0) + up * 10.0f};
        mesh->indices = {0, 2, 1, 0, 3, 2};  // facing the car: rays see front faces only
        engine.createObject("Surface").addComponent<ds::MeshCollider>().sharedMesh = mesh;

        ds::SceneObject& car = engine.createObject("Car");
        car.transform().setPosition({x, 1.0f, 0.0f});
        auto& sensors = car.addComponent<Sensors>();
        sensors.sensorLength = 20.0f;
        for (const float side : {-0.5f, 0.0f, 0.5f}) {
            ds::SceneObject& point = engine.createObject("SensorPoint", &car);
            point.transform().setLocalPosition({side, 0.0f, 0.0f});
            Sensor sensor;
            sensor.sensorPoint = point;
            sensors.sensorArray.push_back(sensor);
        }
        step();
        ASSERT_TRUE(sensors.sensorArray[1].hit) << "the ray should reach the surface";
        EXPECT_NEAR(sensors.sensorArray[1].hit.distance, 6.0f, 0.2f);
        EXPECT_EQ(sensors.obstacleInPath, row.obstacle);
    }
}

}  // namespace
}  // namespace Torvane
