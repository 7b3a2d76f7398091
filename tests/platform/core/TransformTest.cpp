/*
 * Checks the axis conventions, how children compose with their parents, whether cached world
 * values keep up with changes, and lookup by path. Most tests build a small hierarchy in their own
 * Engine, change it through Transform or setParent and compare world values within a tolerance.
 * derive() works those values out again from the local ones, giving the cache test an answer that
 * does not rely on the cache. Rotations are compared by the absolute value of their dot product,
 * because q and -q are the same rotation.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/Engine.h"

namespace ds::test {
namespace {

// The tolerance is absolute and applies to each component, leaving room for float rounding in the
// rotations.
void expectNear(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(TransformTest, PositiveYawTurnsTheNoseRightAndPositivePitchDown) {
    expectNear(quatFromEulerDegrees({0, 90, 0}) * kForward, kRight);
    expectNear(quatFromEulerDegrees({90, 0, 0}) * kForward, -kUp);
    // The third argument is the axis that gives the angle its sign: seen about up, right is +90
    // and left is -90.
    EXPECT_NEAR(signedAngleDegrees(kForward, kRight, kUp), 90.0f, 1e-4f);
    EXPECT_NEAR(signedAngleDegrees(kForward, -kRight, kUp), -90.0f, 1e-4f);
}

TEST(TransformTest, EulerAnglesRoundTrip) {
    // The angles themselves are not compared, since different triples can describe one rotation.
    // The rows include angles above 180 and a pitch of 89, close to straight down, where yaw and
    // roll are hard to tell apart.
    const Vec3 rows[] = {{10, 20, 30}, {0, 270, 0}, {350, 5, 180}, {89, 45, 0}};
    for (const Vec3& degrees : rows) {
        const Quat q = quatFromEulerDegrees(degrees);
        const Quat back = quatFromEulerDegrees(eulerDegreesFromQuat(q));
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-4f);
    }
}

TEST(TransformTest, ChildFollowsParentAndReparentingKeepsWorldPlacement) {
    Engine engine;
    SceneObject& parent = engine.createObject("parent");
    SceneObject& child = engine.createObject("child", &parent);
    parent.transform().setPosition({10, 0, 0});
    parent.transform().setEulerAngles({0, 90, 0});
    parent.transform().setLocalScale({2, 2, 2});
    child.transform().setLocalPosition({0, 0, 1});
    // Scale comes first, then rotation, then position: (0, 0, 1) doubles to (0, 0, 2), the yaw of
    // 90 turns it to (2, 0, 0), and adding the parent's (10, 0, 0) gives (12, 0, 0).
    expectNear(child.transform().position(), {12, 0, 0});
    expectNear(child.transform().forward(), kRight);
    expectNear(child.transform().inverseTransformPoint({12, 0, 0}), {0, 0, 0});
    expectNear(parent.transform().inverseTransformPoint({12, 0, 0}), {0, 0, 1});

    // By default the world placement is kept, so the local position is rewritten from (0, 0, 1) to
    // (12, 0, 0).
    child.setParent(nullptr);
    expectNear(child.transform().position(), {12, 0, 0});
    expectNear(child.transform().forward(), kRight);
    EXPECT_EQ(engine.activeScene().roots().size(), 2u);

    // With false the local values are kept instead and the object moves in the world: the local
    // (12, 0, 0) now lies at (10, 0, -24).
    child.setParent(&parent, false);
    expectNear(child.transform().localPosition(), {12, 0, 0});

    parent.setParent(&child);  // a cycle is refused
    EXPECT_EQ(parent.parent(), nullptr);
}

// World values derived from the local ones alone, to compare with what the transform caches.
struct Derived {
    Vec3 position{0.0f};
    // Identity, with w given first. Starting from identity values makes the first step of derive()
    // yield the object's own local values.
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 scale{1.0f};
};
Derived derive(const SceneObject& object) {
    Derived d;
    // Walks from the object outwards. Each step takes the result so far as lying in the space of o
    // and carries it into the space of o's parent, so after the root it is in world space.
    for (const SceneObject* o = &object; o != nullptr; o = o->parent()) {
        const Transform& t = o->transform();
        // Scale, then rotate, then translate; another order would give a different point once the
        // scale is uneven or the rotation is not identity.
        d.position = t.localPosition() + t.localRotation() * (t.localScale() * d.position);
        d.rotation = t.localRotation() * d.rotation;
        // Scales are multiplied per axis and rotations between the levels are ignored, which is
        // what lossyScale() is compared against.
        d.scale = t.localScale() * d.scale;
    }
    return d;
}

TEST(TransformTest, CachedWorldValuesFollowEveryChangeUpTheChain) {
    Engine engine;
    SceneObject& top = engine.createObject("top");
    SceneObject& middle = engine.createObject("middle", &top);
    SceneObject& leaf = engine.createObject("leaf", &middle);
    SceneObject& other = engine.createObject("other");
    // Placed away from the origin and turned, so that moving middle under it without keeping its
    // place really changes the world values.
    other.transform().setPosition({-3, 1, 7});
    other.transform().setEulerAngles({0, -45, 10});
    leaf.transform().setLocalPosition({0.5f, 0, 2});

    // The rows build on each other: each change starts from the state the one before left. "middle
    // back" needs middle under the other parent first, and the move to the roots comes last
    // because it cuts middle and leaf off from top. The lambdas capture nothing, so they convert
    // to plain function pointers.
    const struct {
        const char* name;
        void (*change)(SceneObject& top, SceneObject& middle, SceneObject& leaf, SceneObject& other);
    } rows[] = {
        {"top local position", [](SceneObject& t, SceneObject&, SceneObject&, SceneObject&) { t.transform().setLocalPosition({4, 0, -2}); }},
        {"top local rotation", [](SceneObject& t, SceneObject&, SceneObject&, SceneObject&) { t.transform().setLocalRotation(quatFromEulerDegrees({0, 30, 0})); }},
        {"top local scale", [](SceneObject& t, SceneObject&, SceneObject&, SceneObject&) { t.transform().setLocalScale({2, 1, 3}); }},
        {"top euler angles", [](SceneObject& t, SceneObject&, SceneObject&, SceneObject&) { t.transform().setLocalEulerAngles({5, 60, 0}); }},
        {"middle world position", [](SceneObject&, SceneObject& m, SceneObject&, SceneObject&) { m.transform().setPosition({1, 2, 3}); }},
        {"middle world rotation", [](SceneObject&, SceneObject& m, SceneObject&, SceneObject&) { m.transform().setRotation(quatFromEulerDegrees({0, 0, 20})); }},
        {"middle rotate", [](SceneObject&, SceneObject& m, SceneObject&, SceneObject&) { m.transform().rotate(kUp, 15.0f); }},
        {"middle look at", [](SceneObject&, SceneObject& m, SceneObject&, SceneObject&) { m.transform().lookAt({9, 0, 9}); }},
        {"middle position and rotation", [](SceneObject&, SceneObject& m, SceneObject&, SceneObject&) { m.transform().setPositionAndRotation({2, 0, 1}, quatFromEulerDegrees({10, 0, 0})); }},
        {"leaf local position", [](SceneObject&, SceneObject&, SceneObject& l, SceneObject&) { l.transform().setLocalPosition({0, 1, 0}); }},
        {"middle under another parent", [](SceneObject&, SceneObject& m, SceneObject&, SceneObject& o) { m.setParent(&o, false); }},
        {"middle back, keeping its place", [](SceneObject& t, SceneObject& m, SceneObject&, SceneObject&) { m.setParent(&t); }},
        {"middle to the roots", [](SceneObject&, SceneObject& m, SceneObject&, SceneObject&) { m.setParent(nullptr, false); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Read first, so every value is cached when the change comes.
        for (const SceneObject* o : {&top, &middle, &leaf}) {
            (void)o->transform().position();
            (void)o->transform().rotation();
            (void)o->transform().lossyScale();
        }
        // Taken from the leaf although most rows change an ancestor: a change must also count for
        // everything below it. The count is checked before any world value is read again.
        const std::uint32_t leafBefore = leaf.transform().changeCount();
        const std::uint32_t otherBefore = other.transform().changeCount();
        row.change(top, middle, leaf, other);
        // Observers that skip unchanged transforms must see every one of these as a change.
        EXPECT_GT(leaf.transform().changeCount(), leafBefore);
        // Gaining or losing a child does not move this object, so its count must stand still even
        // in the rows that reparent middle.
        EXPECT_EQ(other.transform().changeCount(), otherBefore);
        for (const SceneObject* o : {&top, &middle, &leaf}) {
            const Derived d = derive(*o);
            expectNear(o->transform().position(), d.position);
            EXPECT_NEAR(std::abs(glm::dot(o->transform().rotation(), d.rotation)), 1.0f, 1e-5f);
            expectNear(o->transform().lossyScale(), d.scale);
        }
    }
}

// Two identical hierarchies get the same target placement, one through two calls and one through a
// single call, and must end up equal to the last bit.
TEST(TransformTest, SettingPositionAndRotationAtOnceMatchesSettingThemInTurn) {
    Engine engine;
    SceneObject* leaves[2];
    // A reference to the array slot, so the assignment at the end of the body fills leaves.
    for (SceneObject*& leaf : leaves) {
        SceneObject& parent = engine.createObject("parent");
        parent.transform().setPosition({3, -1, 2});
        parent.transform().setEulerAngles({10, 70, -5});
        parent.transform().setLocalScale({1.5f, 0.5f, 2});
        leaf = &engine.createObject("leaf", &parent);
    }
    const Vec3 position{-4.25f, 7.5f, 0.125f};
    const Quat rotation = quatFromEulerDegrees({33, -120, 4});
    leaves[0]->transform().setPosition(position);
    leaves[0]->transform().setRotation(rotation);
    leaves[1]->transform().setPositionAndRotation(position, rotation);
    const Transform& a = leaves[0]->transform();
    const Transform& b = leaves[1]->transform();
    // Compares bytes, which is stricter than ==: 0.0 and -0.0 are equal as floats but differ here.
    // Taking the address works because these getters return references.
    EXPECT_EQ(std::memcmp(&a.localPosition(), &b.localPosition(), sizeof(Vec3)), 0);
    EXPECT_EQ(std::memcmp(&a.localRotation(), &b.localRotation(), sizeof(Quat)), 0);
    // Copied into locals first, so there is an object whose bytes can be compared.
    const Vec3 pa = a.position(), pb = b.position();
    EXPECT_EQ(std::memcmp(&pa, &pb, sizeof(Vec3)), 0);
}

TEST(TransformTest, FindsByPathIncludingInactive) {
    Engine engine;
    SceneObject& canvas = engine.createObject("Canvas");
    SceneObject& panel = engine.createObject("Panel", &canvas);
    SceneObject& button = engine.createObject("Buy", &panel);
    // Switches off the middle of the path: the button's own flag is untouched, but it counts as
    // inactive in the hierarchy through its parent.
    panel.setActive(false);
    // A path given to the scene starts at a root object, while one given to an object starts at
    // its children. Both see inactive objects, unlike findActiveObject below.
    EXPECT_EQ(engine.activeScene().find("Canvas/Panel/Buy"), &button);
    EXPECT_EQ(canvas.find("Panel/Buy"), &button);
    EXPECT_EQ(canvas.find("Panel/Sell"), nullptr);
    EXPECT_FALSE(button.activeInHierarchy());
    EXPECT_EQ(engine.findActiveObject("Buy"), nullptr);
}

}  // namespace
}  // namespace ds::test
