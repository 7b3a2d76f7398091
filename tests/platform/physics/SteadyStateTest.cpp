// Counts every heap allocation of this test program through operator new, and Bullet's through
// the physics layer's heap, so a test can show that steady physics steps make none.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <bullet/LinearMath/btAlignedAllocator.h>

#include "PhysicsFixture.h"
#include "platform/physics/BulletHeap.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/TriangleMesh.h"
#include "tests/support/AllocationCounter.h"

namespace ds::test {
namespace {

/// Steers like a computer car: a ray down and two ahead, a push forward and a turn every step,
/// so the car circles over the triangles of the ground.
class CircleDriver : public Component {
public:
    Ref<RigidBody> body;
    int hits = 0;

protected:
    void onPhysicsStep() override {
        RigidBody* rb = body.get();
        const Transform& t = rb->transform();
        const bool grounded = Physics::raycast(engine(), t.position(), -t.up(), 1.5f).isHit;
        hits += Physics::raycast(engine(), t.transformPoint({-1, 0, 2.1f}), t.forward(), 10.0f).isHit ? 1 : 0;
        hits += Physics::raycast(engine(), t.transformPoint({1, 0, 2.1f}), t.forward(), 10.0f).isHit ? 1 : 0;
        rb->centerOfMass = grounded ? Vec3(0, -0.4f, 0) : Vec3(0);
        if (grounded) {
            // About 8 m/s round a circle of 10 m radius.
            if (glm::length(rb->velocity()) < 8.0f) rb->addForce(t.forward() * 4000.0f);
            rb->setAngularVelocity(t.up() * 0.8f);
        }
    }
};

/// Drops a ball from 1 m every half second, so a collision record is made again and again.
class Dropper : public Component {
public:
    Ref<RigidBody> ball;
    int landings = 0;

protected:
    void onPhysicsStep() override {
        if (++m_steps % 25 != 0) return;
        ball->transform().setPosition(Vec3(0.0f, 1.0f, 40.0f));
        ball->setVelocity(Vec3(0.0f));
    }
    void onCollisionEnter(const Collision& contact) override {
        if (!contact.contacts.empty()) ++landings;
    }

private:
    int m_steps = 0;
};

/// A 120 m square of 2 m cells.
std::shared_ptr<TriangleMesh> groundMesh() {
    return std::make_shared<TriangleMesh>(TriangleMesh::flatGrid(60, 2.0f));
}

using SteadyStateTest = PhysicsFixture;

// A race's steps run fifty times a second for minutes on end: once every list has grown to its
// working size, a step of cars on jointed wheels, their rays, triggers and contact events must
// not touch the heap.
TEST_F(SteadyStateTest, StepsOfJointedCarsOnAMeshAllocateNothing) {
    engine.createObject("Ground").addComponent<MeshCollider>().sharedMesh = groundMesh();
    SceneObject& zone = engine.createObject("Zone");
    zone.transform().setPosition(Vec3(0.0f, 1.0f, 0.0f));
    auto& zoneBox = zone.addComponent<BoxCollider>();
    zoneBox.size = Vec3(30.0f, 2.0f, 30.0f);
    zoneBox.isTrigger = true;
    std::vector<CircleDriver*> drivers;
    for (int car = 0; car < 4; ++car) {
        SceneObject& root = engine.createObject("Car");
        root.transform().setPosition({static_cast<float>(car * 12 - 18), 1.0f, 0.0f});
        root.addComponent<BoxCollider>().size = {2.0f, 0.6f, 4.0f};
        RigidBody& body = root.addComponent<RigidBody>();
        body.mass = 1000.0f;
        body.angularDrag = 2.0f;
        for (const Vec3 offset : {Vec3(-1, -0.5f, 1.5f), Vec3(1, -0.5f, 1.5f), Vec3(-1, -0.5f, -1.5f),
                                  Vec3(1, -0.5f, -1.5f)}) {
            SceneObject& wheel = engine.createObject("Wheel", &root);
            wheel.transform().setLocalPosition(offset);
            wheel.addComponent<SphereCollider>().radius = 0.34f;
            RigidBody& wheelBody = wheel.addComponent<RigidBody>();
            wheelBody.mass = 20.0f;
            auto& joint = wheel.addComponent<ConfigurableJoint>();
            joint.connectedBody = &body;
            joint.xMotion = joint.zMotion = JointMotion::Locked;
            joint.angularYMotion = joint.angularZMotion = JointMotion::Locked;
            joint.yDrive = JointDrive{10000.0f, 100.0f, 1e6f};
        }
        auto& driver = root.addComponent<CircleDriver>();
        driver.body = &body;
        drivers.push_back(&driver);
    }
    RigidBody& ball = sphereBody("Ball", Vec3(0.0f, 1.0f, 40.0f), 0.3f, 1.0f);
    auto& dropper = ball.object().addComponent<Dropper>();
    dropper.ball = &ball;

    stepFor(10.0f);  // warm up: first uses grow the lists
    const std::uint64_t before = allocationCount();
    const std::uint64_t bulletBefore = detail::BulletHeap::systemAllocations();
    const int landingsBefore = dropper.landings;
    stepFor(10.0f);
    const std::uint64_t ours = allocationCount() - before;
    const std::uint64_t bullets = detail::BulletHeap::systemAllocations() - bulletBefore;

    EXPECT_EQ(ours, 0u);
    EXPECT_EQ(bullets, 0u);
    // The run did what it is meant to: cars on their wheels, rays hitting, balls landing.
    EXPECT_GT(dropper.landings - landingsBefore, 15);
    for (const CircleDriver* driver : drivers) {
        EXPECT_NEAR(driver->body->position().y, 0.8f, 0.4f);
        EXPECT_GT(glm::length(driver->body->velocity()), 2.0f);
    }
}

// Slabs are kept while any of their blocks is in use; once all are free again they go back to the
// system heap, and nothing of theirs is handed out after that.
TEST(BulletHeapTest, OnlySlabsWithNoBlockInUseGoBack) {
    detail::BulletHeap::install();
    detail::BulletHeap::releaseUnused();
    const std::size_t start = detail::BulletHeap::slabCount();
    constexpr std::size_t kBlock = 1900;  // a size class nothing else in this program uses much
    std::vector<void*> blocks;
    for (int i = 0; i < 120; ++i) blocks.push_back(btAlignedAlloc(kBlock, 16));  // over three slabs
    EXPECT_GE(detail::BulletHeap::slabCount(), start + 3);
    std::memset(blocks.front(), 0x5a, kBlock);
    for (std::size_t i = 1; i < blocks.size(); ++i) btAlignedFree(blocks[i]);

    detail::BulletHeap::releaseUnused();
    EXPECT_LE(detail::BulletHeap::slabCount(), start + 1);
    const auto* kept = static_cast<const unsigned char*>(blocks.front());
    EXPECT_EQ(kept[0], 0x5a);
    EXPECT_EQ(kept[kBlock - 1], 0x5a);
    // Blocks of the slabs handed back are not in the free lists any more (the address sanitizer
    // would see them written after their free).
    std::vector<void*> again;
    for (int i = 0; i < 120; ++i) {
        again.push_back(btAlignedAlloc(kBlock, 16));
        std::memset(again.back(), 0x33, kBlock);
    }
    EXPECT_EQ(kept[kBlock / 2], 0x5a);
    btAlignedFree(blocks.front());
    for (void* block : again) btAlignedFree(block);
    detail::BulletHeap::releaseUnused();
    EXPECT_LE(detail::BulletHeap::slabCount(), start);
}

// A scene's world takes slabs for its shapes, pairs and manifolds; loading the next scene gives
// them back rather than keeping the busiest scene's working set for the rest of the run.
TEST(BulletHeapTest, AClearedScenesWorldLeavesNoSlabsBehind) {
    Engine engine;
    engine.registerScene(0, "Pile", [](Scene& scene) {
        scene.createObject("Ground").addComponent<MeshCollider>().sharedMesh = groundMesh();
        for (int i = 0; i < 30; ++i) {
            SceneObject& o = scene.createObject("Body");
            o.transform().setPosition(Vec3(0.4f * static_cast<float>(i % 5), 1.0f + 0.9f * static_cast<float>(i), 0.0f));
            o.addComponent<BoxCollider>().size = Vec3(0.8f);
            o.addComponent<RigidBody>().mass = 1.0f;
        }
    });
    engine.registerScene(1, "Empty", [](Scene&) {});
    detail::BulletHeap::install();
    detail::BulletHeap::releaseUnused();
    const std::size_t before = detail::BulletHeap::slabCount();
    engine.loadScene(0);
    for (int i = 0; i < 150; ++i) engine.runFrame(Time::kFixedDeltaTime);
    EXPECT_GT(detail::BulletHeap::slabCount(), before);
    engine.loadScene(1);
    engine.runFrame(Time::kFixedDeltaTime);
    EXPECT_LE(detail::BulletHeap::slabCount(), before);
}

}  // namespace
}  // namespace ds::test
