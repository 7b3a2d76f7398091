// Rays answered through the ray index must be exactly the rays of Bullet's whole-broadphase walk:
// same collider, same distance, point and normal to the bit, whatever the scenery does.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Random.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/TriangleMesh.h"
#include "tests/platform/physics/PhysicsFixture.h"

namespace ds::test {
namespace {

// Builds a random scene in the engine, then asks for each ray twice, once with the ray index off
// and once with it on, and requires equal answers from both. The answer without the index is the
// reference, so no expected hit is worked out by hand. Scene and rays draw from one seeded stream,
// so an extra draw anywhere shifts everything after it. The first test edits the scenery between
// steps while it fires rays. The second stacks boxes in the same place, where only the visiting
// order can settle the winner. Both answers of a ray must come with no step or edit between them.
struct RayIndexTest : PhysicsFixture {
    Random random{11};
    PhysicsWorld& world() { return PhysicsWorld::of(engine.activeScene()); }

    SceneObject& staticBox(const std::string& name, const Vec3& position, const Vec3& size, const Vec3& euler,
                           bool trigger = false) {
        SceneObject& o = engine.createObject(name);
        o.transform().setPosition(position);
        o.transform().setRotation(quatFromEulerDegrees(euler));
        auto& box = o.addComponent<BoxCollider>();
        box.size = size;
        box.isTrigger = trigger;
        return o;
    }

    // `half` spans x and z around zero, while y has its own range. The three draws are constructor
    // arguments, whose order C++ leaves open, so the seed repeats a scene on one compiler but
    // another may build a different one.
    Vec3 randomIn(float half, float low, float high) {
        return Vec3(random.range(-half, half), random.range(low, high), random.range(-half, half));
    }

    /// Scenery, bodies with trigger children and compound bodies, and a mesh ground.
    void buildScene() {
        engine.createObject("Ground").addComponent<MeshCollider>().sharedMesh =
            std::make_shared<TriangleMesh>(TriangleMesh::flatGrid(30, 2.0f));
        for (int i = 0; i < 60; ++i) {
            // Every seventh prop is a trigger (0, 7, ... 56, nine in all). Prop3, Prop5 and Prop8,
            // which the test later moves, destroys and scales, are therefore solid.
            staticBox("Prop" + std::to_string(i), randomIn(28.0f, 0.0f, 4.0f),
                      Vec3(random.range(0.3f, 4.0f), random.range(0.3f, 3.0f), random.range(0.3f, 4.0f)),
                      Vec3(0.0f, random.range(0.0f, 90.0f), random.range(0.0f, 20.0f)), i % 7 == 0);
        }
        for (int i = 0; i < 8; ++i) {
            RigidBody& body = i % 2 == 0 ? sphereBody("Ball" + std::to_string(i), randomIn(20.0f, 2.0f, 8.0f), 0.6f)
                                         : boxBody("Crate" + std::to_string(i), randomIn(20.0f, 2.0f, 8.0f), Vec3(1.5f));
            SceneObject& child = engine.createObject("Part", &body.object());
            child.transform().setLocalPosition(Vec3(0.0f, 0.0f, 1.2f));
            // The part reaches from 0.8 to 1.6 along the body's z, just clear of the ball's radius
            // of 0.6 and the crate's half size of 0.75, so a ray can meet either one alone.
            auto& part = child.addComponent<BoxCollider>();
            part.size = Vec3(0.8f);
            // True for i = 1 and 5 only: two crates carry a trigger child, and the other six
            // bodies get a second solid collider.
            part.isTrigger = i % 4 == 1;
        }
    }

    /// Fires `count` rays (down, level and anywhere) with the index and without it, and checks
    /// every answer is the same.
    void checkRays(int count) {
        for (int i = 0; i < count; ++i) {
            const Vec3 origin = randomIn(30.0f, -0.5f, 6.0f);
            Vec3 direction = randomIn(1.0f, -1.0f, 1.0f);
            // Rays cycle by i % 3: steeply down, level, and left as drawn.
            if (i % 3 == 0) direction = Vec3(random.range(-0.2f, 0.2f), -1.0f, random.range(-0.2f, 0.2f));
            if (i % 3 == 1) direction.y = 0.0f;
            const float length = random.range(0.5f, 40.0f);
            // Parity runs against the cycle of three, so each kind of ray is asked with both
            // settings: i = 0 is a downward ray that collides with triggers, i = 3 one that
            // ignores them.
            const QueryTriggers triggers = i % 2 == 0 ? QueryTriggers::Collide : QueryTriggers::Ignore;
            world().setRayIndexEnabled(false);
            const RaycastHit expected = Physics::raycast(engine, origin, direction, length, kAllLayers, triggers);
            const std::vector<RaycastHit> expectedAll = Physics::raycastAll(engine, origin, direction, length, kAllLayers, triggers);
            // The index stays on when the loop ends, so the caller's next step and its own ray run
            // with it enabled.
            world().setRayIndexEnabled(true);
            const RaycastHit got = Physics::raycast(engine, origin, direction, length, kAllLayers, triggers);
            const std::vector<RaycastHit> gotAll = Physics::raycastAll(engine, origin, direction, length, kAllLayers, triggers);
            SCOPED_TRACE(testing::Message() << "ray " << i << " from " << origin.x << "," << origin.y << ","
                                            << origin.z << " length " << length);
            expectSame(got, expected);
            // The sizes must agree before the loop indexes both lists. Hits are then compared
            // position by position, so their order has to match too.
            ASSERT_EQ(gotAll.size(), expectedAll.size());
            for (std::size_t k = 0; k < gotAll.size(); ++k) expectSame(gotAll[k], expectedAll[k]);
        }
    }

    // The ASSERT leaves only this helper, so a caller carries on after a mismatch. Floats are
    // compared with no tolerance, and colliders by identity.
    static void expectSame(const RaycastHit& got, const RaycastHit& expected) {
        ASSERT_EQ(got.isHit, expected.isHit);
        EXPECT_EQ(got.collider.get(), expected.collider.get());
        EXPECT_EQ(got.rigidbody.get(), expected.rigidbody.get());
        EXPECT_EQ(got.distance, expected.distance);
        EXPECT_EQ(got.point, expected.point);
        EXPECT_EQ(got.normal, expected.normal);
    }
};

TEST_F(RayIndexTest, RaysMatchTheWholeBroadphaseWhileSceneryMovesComesAndGoes) {
    buildScene();
    int hits = 0;
    for (int s = 0; s < 40; ++s) {
        SCOPED_TRACE(testing::Message() << "step " << s);
        step(1);
        // Each edit falls after the step and before the rays, so the rays are asked of a scene
        // changed since its last step.
        if (s == 10) engine.findActiveObject("Prop3")->transform().setPosition(Vec3(1.0f, 1.0f, 1.0f));
        if (s == 15) engine.destroy(*engine.findActiveObject("Prop5"));
        if (s == 20) staticBox("Late", Vec3(2.0f, 1.0f, -3.0f), Vec3(3.0f), Vec3(0.0f, 30.0f, 0.0f));
        if (s == 25) engine.findActiveObject("Prop8")->transform().setLocalScale(Vec3(2.0f, 1.0f, 2.0f));
        checkRays(25);
        // A failed ASSERT inside checkRays returns from checkRays alone; this stops the remaining
        // steps.
        if (HasFatalFailure()) return;
        hits += Physics::raycast(engine, Vec3(0.0f, 10.0f, 0.0f), Vec3(0.0f, -1.0f, 0.0f), 20.0f) ? 1 : 0;
    }
    EXPECT_EQ(hits, 40);  // the scene is really there
}

TEST_F(RayIndexTest, EqualHitsOnTwoCollidersGoWhereTheWholeBroadphaseSendsThem) {
    // Pairs of boxes in the same place: a ray meets both at the same distance, and Bullet's walk
    // order alone decides which one is reported. Pairs in many places give both orders.
    for (int i = 0; i < 24; ++i) {
        // Six columns and four rows, 7 apart: i = 7 gives x = -11, z = -3. The loop below repeats
        // this formula to aim at the same pairs, so the two must change together.
        const Vec3 at(static_cast<float>(i % 6) * 7.0f - 18.0f, 1.0f, static_cast<float>(i / 6) * 7.0f - 10.0f);
        staticBox("First", at, Vec3(2.0f), Vec3(0.0f));
        staticBox("Second", at, Vec3(2.0f), Vec3(0.0f));
    }
    step(3);
    for (int i = 0; i < 24; ++i) {
        const Vec3 at(static_cast<float>(i % 6) * 7.0f - 18.0f, 1.0f, static_cast<float>(i / 6) * 7.0f - 10.0f);
        for (const Vec3& direction : {Vec3(0.0f, -1.0f, 0.0f), Vec3(1.0f, 0.0f, 0.0f), Vec3(0.3f, -0.2f, 1.0f)}) {
            // Normalizing puts every origin 3 from the centre, outside the 2-wide boxes. The
            // downward ray starts at y = 4 and meets both tops at y = 2, a distance of 2.
            const Vec3 origin = at - glm::normalize(direction) * 3.0f;
            world().setRayIndexEnabled(false);
            const RaycastHit expected = Physics::raycast(engine, origin, direction, 10.0f);
            world().setRayIndexEnabled(true);
            const RaycastHit got = Physics::raycast(engine, origin, direction, 10.0f);
            SCOPED_TRACE(testing::Message() << "pair " << i);
            // Two misses would compare as equal, so the reference must hit something. Distance,
            // point and normal are alike for both boxes, which leaves the collider to tell them
            // apart.
            ASSERT_TRUE(expected);
            expectSame(got, expected);
        }
    }
}

}  // namespace
}  // namespace ds::test
