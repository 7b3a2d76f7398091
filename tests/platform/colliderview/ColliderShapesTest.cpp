/*
 * Builds small scenes in a real engine and checks the debug shapes that ColliderShapes reports for
 * their colliders. The fixture's collect() asks for the whole list each time, and the tests index
 * into it, so they rely on shapes coming in the order the objects were made. The first test checks
 * kind, role, group and pose, the second which colliders are left out, and the third that the
 * source of shapes is registered per engine and only on request.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/colliderview/ColliderShapes.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"

namespace ds::test {
namespace {

// w is 1 so that the pose's translation counts: this maps a point of the shape to the world, not a
// direction.
Vec3 place(const Mat4& pose, const Vec3& local) { return Vec3(pose * Vec4(local, 1.0f)); }

void expectNear(const Vec3& actual, const Vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

struct ColliderShapesTest : testing::Test {
    Engine engine;

    std::vector<DebugShape> collect() const {
        std::vector<DebugShape> shapes;
        ColliderShapes().collect(engine, shapes);
        return shapes;
    }
};

TEST_F(ColliderShapesTest, ShapesArePlacedAndScaledAsThePhysicsUsesThem) {
    SceneObject& crate = engine.createObject("Crate");
    crate.transform().setPosition(Vec3(10.0f, 0.0f, 0.0f));
    crate.transform().setEulerAngles(Vec3(0.0f, 90.0f, 0.0f));
    crate.transform().setLocalScale(Vec3(2.0f, 1.0f, 1.0f));
    auto& box = crate.addComponent<BoxCollider>();
    box.center = Vec3(0.5f, 0.0f, 0.0f);
    box.size = Vec3(1.0f, 2.0f, 3.0f);

    // A car: a body box, a wheel ball on a child, and a non-uniform scale the ball must ignore.
    SceneObject& car = engine.createObject("Car");
    car.transform().setPosition(Vec3(0.0f, 5.0f, 0.0f));
    car.addComponent<BoxCollider>();
    // The rigid body makes the car's box a Body and the ball below it a Wheel; the crate, with a
    // box but no body, is Scenery.
    car.addComponent<RigidBody>();
    SceneObject& wheel = engine.createObject("Wheel", &car);
    wheel.transform().setLocalPosition(Vec3(1.0f, 0.0f, 0.0f));
    wheel.transform().setLocalScale(Vec3(1.0f, 3.0f, 2.0f));
    auto& ball = wheel.addComponent<SphereCollider>();
    ball.center = Vec3(0.0f, 1.0f, 0.0f);
    ball.radius = 0.5f;

    SceneObject& post = engine.createObject("Post");
    auto& capsule = post.addComponent<CapsuleCollider>();
    capsule.direction = 2;
    capsule.height = 4.0f;

    auto road = std::make_shared<TriangleMesh>(TriangleMesh::flatGrid(2, 1.0f));
    engine.createObject("Road").addComponent<MeshCollider>().sharedMesh = road;

    const std::vector<DebugShape> shapes = collect();
    ASSERT_EQ(shapes.size(), 5u);

    const DebugShape& crateShape = shapes[0];
    EXPECT_EQ(crateShape.kind, DebugShape::Kind::Box);
    EXPECT_EQ(crateShape.role, DebugShape::Role::Scenery);
    EXPECT_EQ(crateShape.object, &crate);
    // The size is reported unscaled, since the object's scale is in the pose.
    EXPECT_EQ(crateShape.size, box.size);
    // The centre is in the object's scaled, turned frame: 0.5 along local x, doubled, turned to -z.
    expectNear(place(crateShape.pose, Vec3(0.0f)), Vec3(10.0f, 0.0f, -1.0f));
    // Half the box's width along its local x: doubled by the scale it adds 1 to the offset, so z
    // goes from -1 to -2.
    expectNear(place(crateShape.pose, Vec3(0.5f, 0.0f, 0.0f)), Vec3(10.0f, 0.0f, -2.0f));

    EXPECT_EQ(shapes[1].role, DebugShape::Role::Body);
    const DebugShape& wheelShape = shapes[2];
    EXPECT_EQ(wheelShape.kind, DebugShape::Kind::Sphere);
    EXPECT_EQ(wheelShape.role, DebugShape::Role::Wheel);
    EXPECT_EQ(wheelShape.group, shapes[1].group);
    EXPECT_EQ(wheelShape.group, car.creationOrder());
    // Round, by the largest scale; the centre moves with the scale.
    EXPECT_FLOAT_EQ(wheelShape.radius, 1.5f);
    // The ball's centre is 1 up, times the scale of 3, on a wheel at height 5: 8 in all.
    expectNear(place(wheelShape.pose, Vec3(0.0f)), Vec3(1.0f, 8.0f, 0.0f));
    // One unit up lands at 9 and not 11, so a sphere's pose carries no scale; it is already in the
    // radius, 0.5 × 3 = 1.5.
    expectNear(place(wheelShape.pose, Vec3(0.0f, 1.0f, 0.0f)), Vec3(1.0f, 9.0f, 0.0f));

    EXPECT_EQ(shapes[3].kind, DebugShape::Kind::Capsule);
    EXPECT_EQ(shapes[3].axis, 2);
    EXPECT_FLOAT_EQ(shapes[3].height, 4.0f);

    const DebugShape& roadShape = shapes[4];
    EXPECT_EQ(roadShape.kind, DebugShape::Kind::Mesh);
    EXPECT_EQ(roadShape.role, DebugShape::Role::Surface);
    EXPECT_EQ(roadShape.owner.get(), road.get());
    EXPECT_EQ(roadShape.positions.size(), road->positions.size());
    EXPECT_EQ(roadShape.indices.size(), road->indices.size());
}

TEST_F(ColliderShapesTest, OnlyLiveSolidCollidersAreReported) {
    engine.createObject("Solid").addComponent<BoxCollider>();
    engine.createObject("Trigger").addComponent<BoxCollider>().isTrigger = true;
    engine.createObject("Disabled").addComponent<BoxCollider>().setEnabled(false);
    SceneObject& hidden = engine.createObject("Hidden");
    hidden.addComponent<BoxCollider>();
    hidden.setActive(false);
    // A mesh collider without a mesh has no triangles to show.
    engine.createObject("NoMesh").addComponent<MeshCollider>();
    SceneObject& going = engine.createObject("Going");
    going.addComponent<SphereCollider>();
    // Destruction waits for the end of a frame and none is run here, so the collider still exists
    // and has to be passed over.
    engine.destroy(going);

    const std::vector<DebugShape> shapes = collect();
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].object->name(), "Solid");
}

TEST_F(ColliderShapesTest, TheEngineShowsItsCollidersOnceAsked) {
    EXPECT_EQ(engine.services().find<DebugShapeSource>(), nullptr);
    showCollidersInDebugView(engine);
    EXPECT_NE(engine.services().find<DebugShapeSource>(), nullptr);
    Engine other;
    EXPECT_EQ(other.services().find<DebugShapeSource>(), nullptr);
}

}  // namespace
}  // namespace ds::test
