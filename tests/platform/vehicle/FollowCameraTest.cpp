#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/vehicle/FollowCamera.h"

namespace ds {
namespace {

void expectNear(const Vec3& a, const Vec3& b, float tolerance = 1e-3f) { EXPECT_LT(glm::length(a - b), tolerance); }

TEST(FollowCameraTest, PlaceBehindOrInFrontOnTheLevelHeading) {
    expectNear(FollowCamera::desiredPosition({0, 0, 0}, {0, 0, 1}, 6, 2, false), {0, 2, -6});
    expectNear(FollowCamera::desiredPosition({0, 0, 0}, {0, 0, 1}, 6, 2, true), {0, 2, 6});
    // A pitched car: the camera stays level behind it.
    expectNear(FollowCamera::desiredPosition({1, 1, 1}, {0.6f, 0.8f, 0}, 5, 2, false), {-4, 3, 1});
    // Nose straight up: no heading, behind along world forward.
    expectNear(FollowCamera::desiredPosition({0, 0, 0}, {0, 1, 0}, 5, 2, false), {0, 2, -5});
}

TEST(FollowCameraTest, FollowsWithSmoothingSwitchesViewAtOnceAndTakesANewTarget) {
    Engine engine;
    SceneObject& car = engine.createObject("Car");
    SceneObject& other = engine.createObject("Other");
    other.transform().setPosition({50, 0, 0});
    auto& camera = engine.createObject("Camera").addComponent<FollowCamera>();
    camera.setTarget(&car);
    expectNear(camera.transform().position(), {0, camera.height, -camera.distance});
    expectNear(camera.transform().forward(), glm::normalize(Vec3(0, camera.lookAtHeight - camera.height, camera.distance)));

    car.transform().setPosition({0, 0, 10});
    engine.runFrame(1.0f / 60.0f);
    const float z = camera.transform().position().z;
    EXPECT_GT(z, -camera.distance);
    EXPECT_LT(z, 10.0f - camera.distance) << "smoothed, not jumped";
    for (int i = 0; i < 120; ++i) engine.runFrame(1.0f / 60.0f);
    expectNear(camera.transform().position(), {0, camera.height, 10 - camera.distance}, 1e-2f);

    camera.setLookBehind(true);
    engine.runFrame(1.0f / 60.0f);
    expectNear(camera.transform().position(), {0, camera.height, 10 + camera.distance});

    camera.setTarget(&other);
    expectNear(camera.transform().position(), {50, camera.height, camera.distance});
    camera.setTarget(nullptr);
    engine.runFrame(1.0f / 60.0f);
    expectNear(camera.transform().position(), {50, camera.height, camera.distance});
}

}  // namespace
}  // namespace ds
