/*
 * Checks what raycasts, sphere overlaps and closest-point queries report: which collider, where,
 * and what counts as a miss. Shapes are placed so that their surfaces lie at distances easily
 * worked out by hand, mostly along one axis from the query's start. Newly created colliders are
 * often queried without a step, while a change to an existing one is followed by a step before it
 * is read. The tests share the fixture's engine, and one adds a second engine to show that queries
 * stay within the world they are given.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <array>
#include <functional>
#include <memory>

#include "PhysicsFixture.h"
#include "platform/core/Log.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"

namespace ds::test {
namespace {

struct QueryTest : PhysicsFixture {
    // Places a 2 m cube without a rigid body. Its near face is 1 m before its centre, so a wall at
    // z = 10 is met after 9 m by a ray from the origin.
    SceneObject& wall(const std::string& name, const Vec3& position, int layer = 0, bool trigger = false) {
        SceneObject& o = engine.createObject(name);
        o.transform().setPosition(position);
        o.setLayer(layer);
        auto& box = o.addComponent<BoxCollider>();
        box.size = Vec3(2.0f);
        box.isTrigger = trigger;
        return o;
    }
};

TEST_F(QueryTest, RaycastReachesTheSurfaceOfALargeBox) {
    SceneObject& floor = engine.createObject("Floor");
    floor.transform().setPosition(Vec3(0.0f, -0.5f, 0.0f));
    floor.addComponent<BoxCollider>().size = Vec3(1000.0f, 1.0f, 1000.0f);
    // The floor's top is at y = 0, so each start is 0.7 m above it. The last one is 20 m from two
    // edges of the 1000 m box, where an error growing with size would show.
    const Vec3 starts[] = {{0.0f, 0.7f, 0.0f}, {123.4f, 0.7f, -56.7f}, {-480.0f, 0.7f, 480.0f}};
    for (const Vec3& start : starts) {
        SCOPED_TRACE(start.x);
        const RaycastHit hit = Physics::raycast(engine, start, -kUp, 3.0f);
        ASSERT_TRUE(hit);
        EXPECT_NEAR(hit.distance, 0.7f, 1e-3f);
        EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
    }
}

TEST_F(QueryTest, QueriesSeeOnlyTheWorldOfTheEngineTheyAreGiven) {
    // A second engine made later, with a wall where this one has none: made last, it must not
    // become the world the first engine's queries look in, and the other way round.
    wall("Near", Vec3(0.0f, 0.0f, 5.0f));
    Engine other;
    SceneObject& far = other.createObject("Far");
    far.transform().setPosition(Vec3(0.0f, 0.0f, 20.0f));
    far.addComponent<BoxCollider>().size = Vec3(2.0f);
    step(1);
    other.runFrame(kStep);
    const RaycastHit here = Physics::raycast(engine, Vec3(0.0f), kForward, 100.0f);
    const RaycastHit there = Physics::raycast(other, Vec3(0.0f), kForward, 100.0f);
    ASSERT_TRUE(here);
    ASSERT_TRUE(there);
    EXPECT_EQ(here.collider->object().name(), "Near");
    EXPECT_EQ(there.collider->object().name(), "Far");
    // The sphere is centred on the other engine's wall. In this engine the spot is empty, as the
    // only wall ends at z = 6.
    EXPECT_THAT(Physics::overlapSphere(engine, Vec3(0.0f, 0.0f, 20.0f), 2.0f), testing::IsEmpty());
    EXPECT_THAT(Physics::overlapSphere(other, Vec3(0.0f, 0.0f, 20.0f), 2.0f), testing::SizeIs(1));
}

TEST_F(QueryTest, StaticCollidersFollowTheirObjectAfterStandingStill) {
    // Scenery that has stood still for steps is not re-read every step; a move of its own
    // object or of a parent, or a new scale, must still reach the world by the next step.
    SceneObject& holder = engine.createObject("Holder");
    SceneObject& box = wall("Box", Vec3(0.0f, 0.0f, 10.0f));
    // The holder is still at the origin, so the box's local and world positions are the same here.
    box.setParent(&holder);
    step(3);
    const auto distanceAhead = [this](float x) {
        const RaycastHit hit = Physics::raycast(engine, Vec3(x, 0.0f, 0.0f), kForward, 100.0f);
        // No real distance is negative, so -1 marks a miss and can be compared exactly.
        return hit ? hit.distance : -1.0f;
    };
    EXPECT_NEAR(distanceAhead(0.0f), 9.0f, 1e-3f);
    holder.transform().setPosition(Vec3(20.0f, 0.0f, 0.0f));
    step(1);
    EXPECT_EQ(distanceAhead(0.0f), -1.0f);
    EXPECT_NEAR(distanceAhead(20.0f), 9.0f, 1e-3f);
    // Moves the child alone: under the holder at x = 20 it is now centred at z = 30, with its near
    // face at 29.
    box.transform().setLocalPosition(Vec3(0.0f, 0.0f, 30.0f));
    step(1);
    EXPECT_NEAR(distanceAhead(20.0f), 29.0f, 1e-3f);
    holder.transform().setLocalScale(Vec3(1.0f, 1.0f, 2.0f));
    step(1);
    // Twice as far, and twice as deep: its near face is 60 - 2 m out.
    EXPECT_NEAR(distanceAhead(20.0f), 58.0f, 1e-3f);
}

TEST_F(QueryTest, RaycastHitsTheNearestColliderAndMissesWithAnEmptyRecord) {
    SceneObject& near = wall("Near", Vec3(0.0f, 0.0f, 10.0f));
    wall("Far", Vec3(0.0f, 0.0f, 20.0f));
    const RaycastHit hit = Physics::raycast(engine, Vec3(0.0f), kForward, 100.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider.get(), near.getComponent<Collider>());
    // The wall has a collider but no rigid body, so the hit names only the collider.
    EXPECT_FALSE(hit.rigidbody);
    EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 9.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    // Direction need not be unit length.
    EXPECT_NEAR(Physics::raycast(engine, Vec3(0.0f), kForward * 7.0f, 100.0f).distance, 9.0f, 1e-3f);

    // The near face is 9 m away, so a length of 8.5 stops half a metre short. A zero direction has
    // no unit vector and must still come back as an ordinary miss.
    const struct {
        const char* name;
        Vec3 direction;
        float length;
    } misses[] = {
        {"too short", kForward, 8.5f},
        {"wrong way", -kForward, 100.0f},
        {"zero direction", kVec3Zero, 100.0f},
        {"zero length", kForward, 0.0f},
    };
    for (const auto& row : misses) {
        SCOPED_TRACE(row.name);
        const RaycastHit miss = Physics::raycast(engine, Vec3(0.0f), row.direction, row.length);
        EXPECT_FALSE(miss);
        EXPECT_FALSE(miss.collider);
        // A miss leaves every field at zero, so the checks are exact; a caller must test the hit
        // itself, since a distance of 0 alone proves nothing.
        EXPECT_EQ(miss.normal, kVec3Zero);
        EXPECT_EQ(miss.point, kVec3Zero);
        EXPECT_EQ(miss.distance, 0.0f);
    }

    // The ray passes through both boxes, entering and leaving each, yet each collider is listed
    // once.
    const std::vector<RaycastHit> all = Physics::raycastAll(engine, Vec3(0.0f), kForward, 100.0f);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider->object().name(), "Near");
    EXPECT_EQ(all[1].collider->object().name(), "Far");
}

TEST_F(QueryTest, LayerMaskAndTriggerChoice) {
    wall("IgnoreRaycast", Vec3(0.0f, 0.0f, 5.0f), kIgnoreRaycastLayer);
    wall("Volume", Vec3(0.0f, 0.0f, 10.0f), 0, /*trigger=*/true);
    wall("OnLayer8", Vec3(0.0f, 0.0f, 15.0f), 8);
    wall("Solid", Vec3(0.0f, 0.0f, 20.0f));
    // All four walls stand on one ray, so each row's filters remove the nearer ones until the
    // expected wall is first. With triggers ignored, the default mask drops layer 2 and the choice
    // drops Volume, which leaves OnLayer8. Bit n of a mask admits layer n.
    const struct {
        const char* name;
        std::uint32_t mask;
        QueryTriggers triggers;
        const char* expected;
    } rows[] = {
        {"default query: skips layer 2, hits triggers", kDefaultRaycastLayers, QueryTriggers::Collide, "Volume"},
        {"triggers ignored", kDefaultRaycastLayers, QueryTriggers::Ignore, "OnLayer8"},
        {"all layers", kAllLayers, QueryTriggers::Collide, "IgnoreRaycast"},
        {"layer 0 only, no triggers", 1u, QueryTriggers::Ignore, "Solid"},
        {"layer 8 only", 1u << 8, QueryTriggers::Collide, "OnLayer8"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const RaycastHit hit = Physics::raycast(engine, Vec3(0.0f), kForward, 100.0f, row.mask, row.triggers);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit.collider->object().name(), row.expected);
    }
    // The defaults are the default query.
    EXPECT_EQ(Physics::raycast(engine, Vec3(0.0f), kForward).collider->object().name(), "Volume");
}

TEST_F(QueryTest, RaysJustInsideOrJustOutsideTurnedShapesHitOrMiss) {
    // A box turned 45° about y (its corner points along +x at x = 3 + √2), standalone and as the
    // off-centre child of a turned body, and a sphere body: rays along z pass either side of
    // their edges by 2 cm.
    const float corner = 3.0f + std::sqrt(2.0f);
    SceneObject& fixed = engine.createObject("Fixed");
    fixed.transform().setPosition(Vec3(3.0f, 0.0f, 0.0f));
    fixed.transform().setEulerAngles(Vec3(0.0f, 45.0f, 0.0f));
    fixed.addComponent<BoxCollider>().size = Vec3(2.0f);

    RigidBody& body = boxBody("Body", Vec3(3.0f, 0.0f, 10.0f), Vec3(1.0f));
    // Kinematic, so that gravity does not move it in the step below; the rays pass only 2 cm from
    // the edges.
    body.isKinematic = true;
    body.object().transform().setEulerAngles(Vec3(0.0f, 45.0f, 0.0f));
    body.object().getComponent<BoxCollider>()->center = Vec3(0.0f, 0.0f, 0.0f);
    SceneObject& part = engine.createObject("Part", &body.object());
    // The offset lies along the axis of the turn, so the part stays at x = 3, z = 10 and only
    // turns with the body. Its top is at y = 4, which the ray at 4.02 just clears.
    part.transform().setLocalPosition(Vec3(0.0f, 3.0f, 0.0f));
    part.addComponent<BoxCollider>().size = Vec3(2.0f);

    RigidBody& ball = sphereBody("Ball", Vec3(3.0f, 0.0f, 20.0f), 1.0f);
    ball.isKinematic = true;
    step();

    const struct {
        const char* name;
        Vec3 origin;
        const char* expected;  // nullptr: a miss
    } rows[] = {
        {"inside the fixed box's corner", {corner - 0.02f, 0.0f, -5.0f}, "Fixed"},
        {"outside the fixed box's corner", {corner + 0.02f, 0.0f, -5.0f}, nullptr},
        {"inside the body's child", {corner - 0.02f, 3.0f, 5.0f}, "Part"},
        {"outside the body's child", {corner + 0.02f, 3.0f, 5.0f}, nullptr},
        {"above the body's child", {3.0f, 4.02f, 5.0f}, nullptr},
        {"inside the sphere", {3.98f, 0.0f, 15.0f}, "Ball"},
        {"outside the sphere", {4.02f, 0.0f, 15.0f}, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Eight metres keeps each ray to its own shape: from z = -5 it ends at 3, from 5 at 13 and
        // from 15 at 23, while the shapes stand at 0, 10 and 20.
        const RaycastHit hit = Physics::raycast(engine, row.origin, kForward, 8.0f);
        if (row.expected == nullptr) {
            EXPECT_FALSE(hit);
            continue;
        }
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit.collider.get()->object().name(), row.expected);
    }
}

TEST_F(QueryTest, ARayStartingInsideAColliderDoesNotReportIt) {
    SceneObject& box = wall("Box", Vec3(0.0f));
    SceneObject& ball = engine.createObject("Ball");
    ball.transform().setPosition(Vec3(0.0f, 0.0f, 0.5f));
    ball.addComponent<SphereCollider>().radius = 0.4f;
    SceneObject& pill = engine.createObject("Pill");
    auto& capsule = pill.addComponent<CapsuleCollider>();
    // Direction 2 lays the capsule along z. The height includes the round ends, so it reaches from
    // -0.7 to 0.7 and its straight part ends at 0.4; the ray's start at 0.5 is inside an end cap.
    capsule.direction = 2;
    capsule.radius = 0.3f;
    capsule.height = 1.4f;
    wall("Beyond", Vec3(0.0f, 0.0f, 10.0f));
    // This start is inside the box, the ball and the capsule at once, so all three must be passed
    // over to reach the wall at z = 10.
    const RaycastHit hit = Physics::raycast(engine, Vec3(0.0f, 0.0f, 0.5f), kForward, 100.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->object().name(), "Beyond");
    for (const RaycastHit& h : Physics::raycastAll(engine, Vec3(0.0f, 0.0f, 0.5f), kForward, 100.0f)) {
        EXPECT_NE(h.collider->object().name(), "Box");
    }
    // From outside, the same colliders are hit.
    EXPECT_EQ(Physics::raycast(engine, Vec3(0.0f, 0.0f, -5.0f), kForward, 100.0f).collider.get(), box.getComponent<Collider>());
    // A ground ray from inside a car's own body still finds the ground below.
    ground();
    // The car's box spans y = 0.2 to 0.8. No step runs before the ray, so the car is still at 0.5
    // and the ground is exactly 0.5 m below its centre.
    RigidBody& car = boxBody("Car", Vec3(30.0f, 0.5f, 0.0f), Vec3(2.0f, 0.6f, 4.0f));
    const RaycastHit down = Physics::raycast(engine, car.position(), -kUp, 2.0f);
    ASSERT_TRUE(down);
    EXPECT_EQ(down.collider->object().name(), "Ground");
    EXPECT_NEAR(down.distance, 0.5f, 1e-3f);
    EXPECT_NEAR(down.normal.y, 1.0f, 1e-4f);
}

TEST_F(QueryTest, ShapeFieldsChangedBetweenStepsAreSeenAtTheNextStep) {
    // One collider of each kind in its own lane; a ray along +x from x = -10 meets its near side.
    auto& box = engine.createObject("Box").addComponent<BoxCollider>();
    box.size = Vec3(2.0f);
    SceneObject& ballObject = engine.createObject("Ball");
    ballObject.transform().setPosition(Vec3(0.0f, 0.0f, 10.0f));
    auto& ball = ballObject.addComponent<SphereCollider>();
    ball.radius = 0.5f;
    SceneObject& pillObject = engine.createObject("Pill");
    pillObject.transform().setPosition(Vec3(0.0f, 0.0f, 20.0f));
    auto& pill = pillObject.addComponent<CapsuleCollider>();
    pill.radius = 0.3f;
    pill.height = 4.0f;  // along y: its side faces the ray
    const auto quadAt = [](float y) {
        auto mesh = std::make_shared<TriangleMesh>();
        // Every call makes a new mesh, so the road's later change is a different mesh object and
        // not an edit of the one in use. The corners are ordered so that the quad faces up.
        mesh->positions = {{-5, y, -5}, {-5, y, 5}, {5, y, 5}, {5, y, -5}};
        mesh->indices = {0, 1, 2, 0, 2, 3};
        return mesh;
    };
    SceneObject& roadObject = engine.createObject("Road");
    roadObject.transform().setPosition(Vec3(0.0f, 0.0f, 40.0f));
    auto& road = roadObject.addComponent<MeshCollider>();
    road.sharedMesh = quadAt(0.0f);

    const auto distances = [&] {
        std::array<float, 4> d{};
        const float lanes[] = {0.0f, 10.0f, 20.0f};
        for (std::size_t i = 0; i < 3; ++i) {
            // A miss would store 0, which is far from every expected value, so it fails the
            // comparison instead of passing unseen.
            d[i] = Physics::raycast(engine, Vec3(-10.0f, 0.0f, lanes[i]), kRight, 20.0f).distance;
        }
        // The road is centred at z = 40, so this ray lands at (1, 1) in the quad's own
        // coordinates, on the diagonal its two triangles share.
        d[3] = Physics::raycast(engine, Vec3(1.0f, 5.0f, 41.0f), -kUp, 20.0f).distance;
        return d;
    };
    step(1);
    const std::array<float, 4> before = distances();
    // The start is 10 m from each centre line: less a half-size of 1, a radius of 0.5 and a radius
    // of 0.3. The last ray simply drops 5 m.
    EXPECT_NEAR(before[0], 9.0f, 1e-3f);
    EXPECT_NEAR(before[1], 9.5f, 1e-3f);
    EXPECT_NEAR(before[2], 9.7f, 1e-3f);
    EXPECT_NEAR(before[3], 5.0f, 1e-3f);

    // One field at a time, each alone in its step: any change the world would miss stays missed
    // (a change seen elsewhere would rebuild them all).
    struct Change {
        const char* what;
        std::function<void()> make;
        std::size_t lane;
        float distance;
    };
    // The rows build on each other, so their order matters. The box grows to a half-size of 2 (10
    // - 2 = 8), then shifts 1 m nearer (7). The capsule goes from radius 0.6 (9.4) to lying end on
    // with half its height of 4 (8), then half of 3 (8.5), then 1 m nearer (7.5).
    const Change changes[] = {
        {"box size", [&] { box.size.x = 4.0f; }, 0, 8.0f},
        {"box center", [&] { box.center = Vec3(-1.0f, 0.0f, 0.0f); }, 0, 7.0f},
        {"sphere radius", [&] { ball.radius = 1.5f; }, 1, 8.5f},
        {"sphere center", [&] { ball.center = Vec3(-1.0f, 0.0f, 0.0f); }, 1, 7.5f},
        {"capsule radius", [&] { pill.radius = 0.6f; }, 2, 9.4f},
        {"capsule direction", [&] { pill.direction = 0; }, 2, 8.0f},  // now end on to the ray
        {"capsule height", [&] { pill.height = 3.0f; }, 2, 8.5f},
        {"capsule center", [&] { pill.center = Vec3(-1.0f, 0.0f, 0.0f); }, 2, 7.5f},
        {"mesh", [&] { road.sharedMesh = quadAt(1.0f); }, 3, 4.0f},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.make();
        step(1);
        // Casts all four rays but checks only the lane that the row changed.
        EXPECT_NEAR(distances()[change.lane], change.distance, 1e-3f);
    }
}

TEST_F(QueryTest, MeshRaysSeeFrontFacesAndReportTheBody) {
    // A quad facing up: corners clockwise seen from above.
    auto mesh = std::make_shared<TriangleMesh>();
    mesh->positions = {{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}};
    mesh->indices = {0, 1, 2, 0, 2, 3};
    SceneObject& road = engine.createObject("Road");
    road.transform().setPosition(Vec3(0.0f, 1.0f, 0.0f));
    road.addComponent<MeshCollider>().sharedMesh = mesh;
    const RaycastHit fromAbove = Physics::raycast(engine, Vec3(1.0f, 3.0f, 1.0f), -kUp, 10.0f);
    ASSERT_TRUE(fromAbove);
    EXPECT_NEAR(fromAbove.point.y, 1.0f, 1e-4f);
    EXPECT_NEAR(fromAbove.normal.y, 1.0f, 1e-4f);
    // The same quad from below shows its back face, which a ray passes through without a hit.
    EXPECT_FALSE(Physics::raycast(engine, Vec3(1.0f, -3.0f, 1.0f), kUp, 10.0f));

    RigidBody& body = sphereBody("Ball", Vec3(20.0f, 0.0f, 0.0f));
    // The ball is at x = 20, well clear of the road's 5 m half-width. Its surface is 0.5 m before
    // its centre, hence 4.5, and the hit names the rigid body as well as the collider.
    const RaycastHit onBody = Physics::raycast(engine, Vec3(20.0f, 0.0f, -5.0f), kForward, 10.0f);
    EXPECT_EQ(onBody.rigidbody.get(), &body);
    EXPECT_NEAR(onBody.distance, 4.5f, 2e-3f);

    // A mesh that does not hold together is refused by name.
    const auto mark = Log::mark();
    auto broken = std::make_shared<TriangleMesh>();
    broken->positions = {{0, 0, 0}};
    // Only index 0 is valid with a single position; the third entry, index 2 counted from zero, is
    // the one the message must name.
    broken->indices = {0, 0, 7};
    // Set after the log mark, so the message searched for below can only come from this mesh.
    engine.createObject("Broken").addComponent<MeshCollider>().sharedMesh = broken;
    step(1);
    EXPECT_TRUE(Log::containsSince(mark, "Broken: index 2 is 7, past the 1 positions"));
}

TEST_F(QueryTest, OverlapSphereAndClosestPoint) {
    SceneObject& a = wall("A", Vec3(0.0f, 0.0f, 3.0f));
    wall("B", Vec3(0.0f, 0.0f, 10.0f));
    SceneObject& c = wall("C", Vec3(3.0f, 0.0f, 0.0f), 5, /*trigger=*/true);
    RigidBody& ball = sphereBody("Ball", Vec3(-2.5f, 0.0f, 0.0f), 1.0f);
    // The nearest points are 2 m away for A and C and 1.5 m for the ball, all within 2.5, while B
    // begins at 9. ElementsAre also fixes the order, which here is the order of creation.
    EXPECT_THAT(Physics::overlapSphere(engine, Vec3(0.0f), 2.5f),
                testing::ElementsAre(a.getComponent<Collider>(), c.getComponent<Collider>(),
                                     ball.object().getComponent<Collider>()));
    // Either filter alone removes C, once by its layer and once as a trigger, leaving A and the
    // ball.
    EXPECT_THAT(Physics::overlapSphere(engine, Vec3(0.0f), 2.5f, ~(1u << 5)), testing::SizeIs(2));
    EXPECT_THAT(Physics::overlapSphere(engine, Vec3(0.0f), 2.5f, kAllLayers, QueryTriggers::Ignore), testing::SizeIs(2));
    EXPECT_TRUE(Physics::overlapSphere(engine, Vec3(0.0f, 50.0f, 0.0f), 2.0f).empty());

    std::array<Ref<Collider>, 2> buffer;
    // Three colliders overlap but the buffer holds two: the result is the number written, not the
    // number found.
    EXPECT_EQ(Physics::overlapSphere(engine, Vec3(0.0f), 2.5f, buffer), 2u);
    EXPECT_EQ(buffer[0].get(), a.getComponent<Collider>());

    const Collider& box = *a.getComponent<Collider>();
    // A point outside is clamped to the box on each axis, so (5, 5, 3) gives the edge point (1, 1,
    // 3). A point already inside comes back unchanged.
    EXPECT_EQ(Physics::closestPoint(box, Vec3(0.0f, 0.0f, 0.0f)), Vec3(0.0f, 0.0f, 2.0f));
    EXPECT_EQ(Physics::closestPoint(box, Vec3(0.5f, 0.5f, 3.0f)), Vec3(0.5f, 0.5f, 3.0f));
    EXPECT_EQ(Physics::closestPoint(box, Vec3(5.0f, 5.0f, 3.0f)), Vec3(1.0f, 1.0f, 3.0f));
    // The point is straight above the ball's centre, so the answer is one radius up, at y = 1.
    const Vec3 onBall = Physics::closestPoint(*ball.object().getComponent<Collider>(), Vec3(-2.5f, 4.0f, 0.0f));
    EXPECT_NEAR(glm::length(onBall - Vec3(-2.5f, 1.0f, 0.0f)), 0.0f, 1e-5f);
}

}  // namespace
}  // namespace ds::test
