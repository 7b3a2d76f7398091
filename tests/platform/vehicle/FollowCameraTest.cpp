/*
 * Checks where the chase camera stands, how it moves there and how wide it sees. The placement and
 * field-of-view formulas are tested as plain functions, then the component is run in a small
 * engine. Ordinary movement of the target is smoothed over frames, while a change of view or of
 * target takes effect in full.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderImage.h"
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
    // Setting a target places the camera without a frame having run; there is no glide in from the
    // origin.
    expectNear(camera.transform().position(), {0, camera.height, -camera.distance});
    // The aim is a point lookAtHeight above the target, so the view direction runs from the
    // camera's height to that point over the full distance.
    expectNear(camera.transform().forward(), glm::normalize(Vec3(0, camera.lookAtHeight - camera.height, camera.distance)));

    car.transform().setPosition({0, 0, 10});
    engine.runFrame(1.0f / 60.0f);
    const float z = camera.transform().position().z;
    EXPECT_GT(z, -camera.distance);
    EXPECT_LT(z, 10.0f - camera.distance) << "smoothed, not jumped";
    // Two seconds of frames bring the smoothing to within 1 cm of its goal.
    for (int i = 0; i < 120; ++i) engine.runFrame(1.0f / 60.0f);
    expectNear(camera.transform().position(), {0, camera.height, 10 - camera.distance}, 1e-2f);

    camera.setLookBehind(true);
    engine.runFrame(1.0f / 60.0f);
    // One frame covers the whole jump of twice the distance, so smoothing is skipped when the view
    // flips.
    expectNear(camera.transform().position(), {0, camera.height, 10 + camera.distance});

    camera.setTarget(&other);
    // The look-behind view carries over to the new target, so the camera is at +distance, in front
    // of it.
    expectNear(camera.transform().position(), {50, camera.height, camera.distance});
    camera.setTarget(nullptr);
    engine.runFrame(1.0f / 60.0f);
    // With no target the camera stays where it was.
    expectNear(camera.transform().position(), {50, camera.height, camera.distance});
}

TEST(FollowCameraTest, TallScreensKeepTheRoadsWidthWithinTheCap) {
    const float landscape = 60.0f;
    const float cap = 100.0f;
    // By tan(h/2) = aspect × tan(v/2), 60° of height at 16:9 gives about 91.5° of width, the value
    // narrower screens try to keep.
    const float landscapeWidth = FollowCamera::horizontalFieldOfView(landscape, 16.0f / 9.0f);
    struct Case { float aspect; const char* screen; };
    for (const Case c : {Case{16.0f / 9.0f, "1280x720"}, Case{2400.0f / 1080.0f, "2400x1080"}, Case{4.0f / 3.0f, "1024x768"},
                         Case{1.0f, "square"}, Case{720.0f / 1280.0f, "720x1280"}, Case{1080.0f / 2400.0f, "1080x2400"}}) {
        SCOPED_TRACE(c.screen);
        const float vertical = FollowCamera::verticalFieldOfView(landscape, c.aspect, cap);
        const float width = FollowCamera::horizontalFieldOfView(vertical, c.aspect);
        if (c.aspect >= 16.0f / 9.0f) {
            EXPECT_FLOAT_EQ(vertical, landscape) << "landscape and wider screens are left alone";
            continue;
        }
        EXPECT_LE(vertical, cap);
        // A square screen needs about 91.5° of height and keeps the width. At 720x1280 it would
        // take about 122.5°, so the cap of 100° holds and the width is about 67.7°, still far more
        // than the 36° that 60° of height would give.
        if (vertical < cap) EXPECT_NEAR(width, landscapeWidth, 0.01f);
        else EXPECT_GT(width, FollowCamera::horizontalFieldOfView(landscape, c.aspect) + 5.0f) << "capped, yet wider";
    }
    // A cap below the landscape value never narrows it.
    EXPECT_FLOAT_EQ(FollowCamera::verticalFieldOfView(landscape, 0.5f, 40.0f), landscape);
}

TEST(FollowCameraTest, SetsItsCamerasFieldOfViewForTheScreen) {
    Engine engine;
    SceneObject& car = engine.createObject("Car");
    SceneObject& object = engine.createObject("Camera");
    auto& camera = object.addComponent<Camera>();
    // The portrait image stands in for the screen: the aspect ratio comes from the camera's target
    // texture, which is set before the follower is added.
    RenderImage image("FollowCameraTestTarget", 720, 1280, 24, RenderFormat::Rgba8);
    camera.targetTexture = RenderImageRef{&image};
    auto& follow = object.addComponent<FollowCamera>();
    follow.setTarget(&car);
    // No frame has run, so the field of view must already be applied by now. The 60 and 100 are
    // the follower's own defaults, as the test sets neither.
    EXPECT_FLOAT_EQ(camera.fieldOfView, FollowCamera::verticalFieldOfView(60.0f, 720.0f / 1280.0f, 100.0f));
    EXPECT_GT(camera.fieldOfView, 60.0f);
}

}  // namespace
}  // namespace ds
