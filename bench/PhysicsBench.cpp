/*
 * Measures one physics step of four jointed cars on a flat mesh, and the allocations it makes.
 * Each car is a box body with four sphere wheels on joints, pushed by a driver component that
 * casts rays and applies forces from the physics step. The cars settle before anything is counted,
 * and operator new and Bullet's heap are tallied separately.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "tests/support/AllocationCounter.h"
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/BulletHeap.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"

namespace {

/// Drives like a computer car: three rays and a few forces every step.
class BenchDriver : public ds::Component {
public:
    // Must be set before the first physics step, which dereferences it without a check; the setup
    // assigns it before any frame runs.
    ds::Ref<ds::RigidBody> body;
    // Grows by 0 to 3 a step, one for each ray that hits; read after the timed loop so the ray
    // results count as used.
    float hits = 0.0f;

protected:
    void onPhysicsStep() override {
        ds::RigidBody* rb = body.get();
        const ds::Transform& t = rb->transform();
        // Reaches 1.5 m down from the car's position. A car starts at height 1, so the ground is
        // in range from the start.
        const ds::RaycastHit ground = ds::Physics::raycast(engine(), t.position(), -t.up(), 1.5f);
        const ds::RaycastHit left = ds::Physics::raycast(engine(), t.transformPoint({-1, 0, 2}), t.forward(), 10.0f);
        const ds::RaycastHit right = ds::Physics::raycast(engine(), t.transformPoint({1, 0, 2}), t.forward(), 10.0f);
        hits += (ground ? 1.0f : 0.0f) + (left ? 1.0f : 0.0f) + (right ? 1.0f : 0.0f);
        // Mass centre and angular drag are written every step, whether or not they changed. On the
        // ground the centre drops by 0.4 and the drag rises from 0.1 to 2.
        rb->centerOfMass = ground ? ds::Vec3(0, -0.4f, 0) : ds::Vec3(0, 0, 0);
        rb->angularDrag = ground ? 2.0f : 0.1f;
        if (ground) {
            // Forces apply only with ground below, so an airborne car costs its three rays but no
            // force calls. Pushing half a metre below the origin also adds a pitching moment.
            rb->addForceAtPosition(t.forward() * 3000.0f, t.transformPoint({0, -0.5f, 0}));
            rb->addTorque(t.up() * 200.0f);
            rb->addForceAtPosition(-t.right() * 500.0f, t.transformPoint({0, 0, 0.5f}));
        }
    }
};

/// A 400 m × 400 m ground mesh of 2 m cells.
std::shared_ptr<ds::TriangleMesh> groundMesh() {
    // 200 cells of 2 m give the 400 m side.
    return std::make_shared<ds::TriangleMesh>(ds::TriangleMesh::flatGrid(200, 2.0f));
}

void physicsStepFourCars(benchmark::State& state) {
    ds::Engine engine;
    engine.createObject("Ground").addComponent<ds::MeshCollider>().sharedMesh = groundMesh();
    for (int car = 0; car < 4; ++car) {
        ds::SceneObject& root = engine.createObject("Car");
        // Spaces the cars 6 m apart and centred on the origin: x is -9, -3, 3 and 9. The boxes are
        // 2 m wide, so neighbours start 4 m apart.
        root.transform().setPosition({static_cast<float>(car * 6 - 9), 1.0f, 0.0f});
        root.addComponent<ds::BoxCollider>().size = {2.0f, 0.6f, 4.0f};
        ds::RigidBody& body = root.addComponent<ds::RigidBody>();
        body.mass = 1000.0f;
        for (const ds::Vec3 offset : {ds::Vec3(-1, -0.5f, 1.5f), ds::Vec3(1, -0.5f, 1.5f), ds::Vec3(-1, -0.5f, -1.5f),
                                      ds::Vec3(1, -0.5f, -1.5f)}) {
            // The wheel is a child of the car, so its offset is local, yet it has a body of its
            // own and is held by the joint.
            ds::SceneObject& wheel = engine.createObject("Wheel", &root);
            wheel.transform().setLocalPosition(offset);
            wheel.addComponent<ds::SphereCollider>().radius = 0.34f;
            ds::RigidBody& wheelBody = wheel.addComponent<ds::RigidBody>();
            wheelBody.mass = 20.0f;
            auto& joint = wheel.addComponent<ds::ConfigurableJoint>();
            joint.connectedBody = &body;
            // Sideways and lengthways travel are locked, as are turns about y and z. Vertical
            // travel is left to the drive below, which acts as the suspension.
            joint.xMotion = joint.zMotion = ds::JointMotion::Locked;
            joint.angularYMotion = joint.angularZMotion = ds::JointMotion::Locked;
            joint.yDrive = ds::JointDrive{10000.0f, 100.0f, 1e6f};
        }
        root.addComponent<BenchDriver>().body = &body;
    }
    // Settle and let every list reach its working size.
    for (int i = 0; i < 100; ++i) engine.runFrame(ds::Time::kFixedDeltaTime);

    const std::uint64_t allocationsBefore = ds::test::allocationCount();
    const std::uint64_t bulletBefore = ds::detail::BulletHeap::systemAllocations();
    std::uint64_t steps = 0;
    for (auto _ : state) {
        // A frame of exactly the fixed time step runs one physics step, which makes iterations and
        // steps the same count.
        engine.runFrame(ds::Time::kFixedDeltaTime);
        ++steps;
    }
    const std::uint64_t allocations = ds::test::allocationCount() - allocationsBefore;
    state.counters["allocations_per_step"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(steps > 0 ? steps : 1));
    // Bullet's own blocks (through the physics layer's heap, not operator new).
    state.counters["bullet_allocations_per_step"] =
        benchmark::Counter(static_cast<double>(ds::detail::BulletHeap::systemAllocations() - bulletBefore) /
                           static_cast<double>(steps > 0 ? steps : 1));
    benchmark::DoNotOptimize(engine.findObjectOfType<BenchDriver>()->hits);
}
// Five repetitions are run and only their aggregates, such as mean and median, are printed.
BENCHMARK(physicsStepFourCars)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
