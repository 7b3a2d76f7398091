#include <gtest/gtest.h>

#include "platform/core/Engine.h"

namespace ds::test {
namespace {

void expectNear(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(TransformTest, PositiveYawTurnsTheNoseRightAndPositivePitchDown) {
    expectNear(quatFromEulerDegrees({0, 90, 0}) * kForward, kRight);
    expectNear(quatFromEulerDegrees({90, 0, 0}) * kForward, -kUp);
    EXPECT_NEAR(signedAngleDegrees(kForward, kRight, kUp), 90.0f, 1e-4f);
    EXPECT_NEAR(signedAngleDegrees(kForward, -kRight, kUp), -90.0f, 1e-4f);
}

TEST(TransformTest, EulerAnglesRoundTrip) {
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
    expectNear(child.transform().position(), {12, 0, 0});
    expectNear(child.transform().forward(), kRight);
    expectNear(child.transform().inverseTransformPoint({12, 0, 0}), {0, 0, 0});
    expectNear(parent.transform().inverseTransformPoint({12, 0, 0}), {0, 0, 1});

    child.setParent(nullptr);
    expectNear(child.transform().position(), {12, 0, 0});
    expectNear(child.transform().forward(), kRight);
    EXPECT_EQ(engine.activeScene().roots().size(), 2u);

    child.setParent(&parent, false);
    expectNear(child.transform().localPosition(), {12, 0, 0});

    parent.setParent(&child);  // a cycle is refused
    EXPECT_EQ(parent.parent(), nullptr);
}

TEST(TransformTest, FindsByPathIncludingInactive) {
    Engine engine;
    SceneObject& canvas = engine.createObject("Canvas");
    SceneObject& panel = engine.createObject("Panel", &canvas);
    SceneObject& button = engine.createObject("Buy", &panel);
    panel.setActive(false);
    EXPECT_EQ(engine.activeScene().find("Canvas/Panel/Buy"), &button);
    EXPECT_EQ(canvas.find("Panel/Buy"), &button);
    EXPECT_EQ(canvas.find("Panel/Sell"), nullptr);
    EXPECT_FALSE(button.activeInHierarchy());
    EXPECT_EQ(engine.findActiveObject("Buy"), nullptr);
}

}  // namespace
}  // namespace ds::test
