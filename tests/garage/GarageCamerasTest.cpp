#include <gtest/gtest.h>

#include "garage/CameraRotate.h"
#include "garage/GarageLens.h"
#include "garage/GarageOrbit.h"
#include "garage/Garage_Camera.h"
#include "garage/TouchCam.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/widgets/OrbitCamera.h"
#include "tests/FrameStep.h"

namespace game {
namespace {

/// An engine fed by a scripted Input, and a camera looking at the origin from 5 m behind it.
struct CameraFixture : ::testing::Test {
    CameraFixture() {
        ds::installInput(engine, &input);
        engine.addSystem(input);
        camera.transform().setPosition({0.0f, 0.0f, -5.0f});
    }
    ~CameraFixture() override { ds::installInput(engine, nullptr); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.runFrame(kFrame);
    }

    ds::Input input;
    ds::Engine engine;
    ds::SceneObject& camera = engine.createObject("Camera");
};

TEST(CameraRotateMath, ClampAngleWrapsOnceThenClamps) {
    const struct {
        float angle, min, max, expected;
    } rows[] = {
        {370.0f, -80.0f, 80.0f, 10.0f},  // brought to 10, within the limits
        {-370.0f, -80.0f, 80.0f, -10.0f},
        {100.0f, -80.0f, 80.0f, 80.0f},
        {-100.0f, -80.0f, 80.0f, -80.0f},
        {800.0f, -1000.0f, 1000.0f, 440.0f},  // wrapped once only
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.angle);
        EXPECT_FLOAT_EQ(CameraRotate::ClampAngle(row.angle, row.min, row.max), row.expected);
    }
}

TEST(GarageLensMath, TallScreensWidenTheViewSoTheCarStillFitsAcross) {
    const struct {
        float aspect, expected;
    } rows[] = {
        {16.0f / 9.0f, 60.0f},  // wide: the authored view
        {4.0f / 3.0f, 60.0f},   // 75.2 degrees across already
        {1.0f, 75.0f},          // square: as wide as it is tall
        {9.0f / 16.0f, 107.5f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.aspect);
        EXPECT_NEAR(GarageLens::verticalFovFor(row.aspect, 60.0f, 75.0f), row.expected, 0.1f);
    }
}

TEST(GarageLensMath, ThePictureMovesIntoTheLargestStripThePanelLeavesFree) {
    const struct {
        const char* name;
        ds::Vec2 screen, panelMin, panelMax, expected;
    } rows[] = {
        // Landscape, the menu on the right: the car goes to the middle of the left part.
        {"beside", {1280.0f, 720.0f}, {760.0f, 50.0f}, {1260.0f, 610.0f}, {(380.0f - 640.0f) / 1280.0f, 0.0f}},
        // Portrait, the menu over the lower half: above it.
        {"above", {720.0f, 1280.0f}, {110.0f, 60.0f}, {610.0f, 620.0f}, {0.0f, (950.0f - 640.0f) / 1280.0f}},
        {"no panel box", {1280.0f, 720.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ds::Vec2 shift = GarageLens::shiftBeside(row.screen, row.panelMin, row.panelMax);
        EXPECT_NEAR(shift.x, row.expected.x, 1e-5f);
        EXPECT_NEAR(shift.y, row.expected.y, 1e-5f);
    }
    // The shift moves what the camera looks at by that fraction of the view.
    const ds::Mat4 shifted = ds::Camera::withLensShift(glm::perspectiveRH_NO(1.0f, 1.5f, 0.3f, 100.0f), {-0.2f, 0.1f});
    const ds::Vec4 clip = shifted * ds::Vec4(0.0f, 0.0f, -10.0f, 1.0f);
    EXPECT_NEAR(clip.x / clip.w, -0.4f, 1e-5f);
    EXPECT_NEAR(clip.y / clip.w, 0.2f, 1e-5f);
}

TEST_F(CameraFixture, DragPitchStopsAtTheLimitsAndHoldingKeepsTheTurnAway) {
    auto& orbit = camera.addComponent<CameraRotate>();
    frames(1);
    // Drag downward hard: pitch rises by 200 × 0.02 × ("Mouse Y" = 0.1 per pixel) per frame.
    input.queueMouseButton(ds::MouseButton::Left, true);
    for (int i = 0; i < 30; ++i) {
        input.queueMouseMove({0.0f, -100.0f});
        frames(1);
    }
    EXPECT_FLOAT_EQ(orbit.yDeg, 80.0f);
    // Held without moving for far longer than the idle time: no automatic turn.
    const float yaw = orbit.xDeg;
    frames(200);
    EXPECT_FLOAT_EQ(orbit.idleTimer, 0.0f);
    EXPECT_FLOAT_EQ(orbit.xDeg, yaw);
    input.queueMouseButton(ds::MouseButton::Left, false);
    frames(1);
}

// A slider dragged in a customisation panel must not turn the car round under it.
TEST_F(CameraFixture, DragsThatBelongToTheInterfaceLeaveTheViewAlone) {
    auto& orbit = camera.addComponent<CameraRotate>();
    ds::SceneObject& rig = engine.createObject("Rig");
    auto& touch = rig.addComponent<TouchCam>();
    touch.CameraRig = rig;
    touch.Camera = camera;
    frames(1);
    const float yaw = orbit.xDeg;
    const float pitch = orbit.yDeg;
    const float touchPitch = touch.xrot;
    const float touchYaw = touch.yrot;
    input.setPointerOnInterface(true);
    input.queueMouseButton(ds::MouseButton::Left, true);
    input.queueTouch(0, ds::TouchPhase::Began, {400.0f, 300.0f});
    frames(1);
    for (int i = 0; i < 20; ++i) {
        input.queueMouseMove({40.0f, -40.0f});
        input.queueTouch(0, ds::TouchPhase::Moved, {400.0f + 10.0f * static_cast<float>(i + 1), 300.0f});
        frames(1);
    }
    EXPECT_FLOAT_EQ(orbit.xDeg, yaw);
    EXPECT_FLOAT_EQ(orbit.yDeg, pitch);
    EXPECT_FLOAT_EQ(touch.xrot, touchPitch);
    EXPECT_FLOAT_EQ(touch.yrot, touchYaw);
    // Nor does the held button count as idle time.
    frames(300);
    EXPECT_FLOAT_EQ(orbit.idleTimer, 0.0f);
    EXPECT_FLOAT_EQ(orbit.xDeg, yaw);

    // The same drag on the scene turns both rigs.
    input.setPointerOnInterface(false);
    for (int i = 0; i < 5; ++i) {
        input.queueMouseMove({40.0f, 0.0f});
        input.queueTouch(0, ds::TouchPhase::Moved, {700.0f + 10.0f * static_cast<float>(i + 1), 300.0f});
        frames(1);
    }
    EXPECT_NE(orbit.xDeg, yaw);
    EXPECT_NE(touch.yrot, touchYaw);
    input.queueMouseButton(ds::MouseButton::Left, false);
    input.queueTouch(0, ds::TouchPhase::Ended, {750.0f, 300.0f});
    frames(1);
}

TEST_F(CameraFixture, AutomaticTurnStartsAfterTheIdleTimeUnlessSwitchedOff) {
    const struct {
        float rotateOnOff;
        bool turns;
    } rows[] = {{1.0f, true}, {0.0f, false}, {-1.0f, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rotateOnOff);
        ds::SceneObject& rig = engine.createObject("Rig");
        auto& orbit = rig.addComponent<CameraRotate>();
        orbit.rotateOnOff = row.rotateOnOff;
        frames(1);
        const float yaw = orbit.xDeg;
        frames(48);  // 0.02 per frame: not past 1 yet
        EXPECT_FLOAT_EQ(orbit.xDeg, yaw);
        frames(300);
        EXPECT_EQ(orbit.xDeg != yaw, row.turns);
        engine.destroy(rig);
        frames(1);
    }
}

TEST_F(CameraFixture, WheelZoomsByTheSameFractionAndStaysWithinTheLimits) {
    auto& orbit = camera.addComponent<CameraRotate>();
    frames(1);
    // One notch reads 0.1 on "Mouse ScrollWheel": 0.1 × 0.02 × 40 = 8 % of the distance.
    input.queueWheel(1.0f);
    frames(1);
    EXPECT_NEAR(orbit.desiredDistance, 5.0f * 0.92f, 1e-4f);
    input.queueWheel(1.0f);
    frames(1);
    EXPECT_NEAR(orbit.desiredDistance, 5.0f * 0.92f * 0.92f, 1e-4f);
    for (int i = 0; i < 100; ++i) {
        input.queueWheel(5.0f);
        frames(1);
    }
    EXPECT_FLOAT_EQ(orbit.desiredDistance, orbit.minDistance);
    for (int i = 0; i < 100; ++i) {
        input.queueWheel(-5.0f);
        frames(1);
    }
    EXPECT_FLOAT_EQ(orbit.desiredDistance, orbit.maxDistance);
}

TEST_F(CameraFixture, TouchDragTurnsTheRigAndPinchStartsFromTheFingers) {
    ds::SceneObject& rig = engine.createObject("Rig");
    auto& touch = rig.addComponent<TouchCam>();
    touch.CameraRig = rig;
    touch.Camera = camera;
    touch.xrot = 30.0f;
    frames(1);
    // One finger 100 px upward: pitch down by 100 × 0.05 = 5 degrees.
    input.queueTouch(0, ds::TouchPhase::Began, {400.0f, 300.0f});
    frames(1);
    input.queueTouch(0, ds::TouchPhase::Moved, {400.0f, 400.0f});
    frames(1);
    EXPECT_NEAR(touch.xrot, 25.0f, 1e-4f);
    touch.xrot = 3.0f;
    input.queueTouch(0, ds::TouchPhase::Moved, {400.0f, 500.0f});
    frames(1);
    EXPECT_FLOAT_EQ(touch.xrot, 0.0f);  // never below 0
    input.queueTouch(0, ds::TouchPhase::Ended, {400.0f, 500.0f});
    frames(2);

    // Two fingers down in the same frame: the pinch starts from their distance.
    input.queueTouch(1, ds::TouchPhase::Began, {100.0f, 100.0f});
    input.queueTouch(2, ds::TouchPhase::Began, {400.0f, 500.0f});
    frames(1);
    EXPECT_FLOAT_EQ(touch.touchDistance, 500.0f);
}

TEST_F(CameraFixture, GarageCameraGlidesToItsStationAndSwitchesTheOrbitCamera) {
    ds::SceneObject& stationA = engine.createObject("A");
    ds::SceneObject& stationB = engine.createObject("B");
    stationA.transform().setPosition({0.0f, 0.0f, -5.0f});
    stationB.transform().setPosition({6.0f, 0.0f, -5.0f});
    ds::SceneObject& look = engine.createObject("Look");
    auto& orbit = camera.addComponent<ds::OrbitCamera>();
    auto& garage = camera.addComponent<Garage_Camera>();
    garage.points = {stationA, stationB};
    garage.target = look;
    garage.OrbitCam = orbit;
    frames(1);
    EXPECT_EQ(garage.currentTarget.get(), &stationA);

    // Resting at its first station: the orbit camera has the view.
    EXPECT_TRUE(orbit.enabled());
    EXPECT_FALSE(garage.changeCam);

    garage.SwitchTarget(1);
    EXPECT_FALSE(orbit.enabled());  // off for the glide
    frames(1);
    // One frame moves 0.3 × (1/60) of the way: 6 m × 0.005.
    EXPECT_NEAR(camera.transform().position().x, 0.03f, 1e-4f);
    frames(600);
    EXPECT_FALSE(orbit.enabled());
    EXPECT_TRUE(garage.changeCam);
    frames(6000);
    EXPECT_NEAR(camera.transform().position().x, 6.0f, 1e-3f);
    EXPECT_TRUE(orbit.enabled());  // on again at rest
    EXPECT_FALSE(garage.changeCam);
    EXPECT_NEAR(glm::dot(camera.transform().forward(), glm::normalize(ds::Vec3(-6.0f, 0.0f, 5.0f))), 1.0f, 1e-4f);

    garage.ChangeToFixedCamera();
    EXPECT_TRUE(garage.changeCam);
    EXPECT_FALSE(orbit.enabled());
    garage.EnableOrbitCamera();
    EXPECT_FALSE(garage.changeCam);
    EXPECT_TRUE(orbit.enabled());
}

TEST_F(CameraFixture, SwitchingTheMouseRigOnKeepsTheViewWhereverItLooksFrom) {
    ds::SceneObject& centre = engine.createObject("Centre");
    // Placements on every side of the centre, looking at it from 5 m: a re-centre must not move them.
    const ds::Vec3 places[] = {{0.0f, 0.0f, -5.0f}, {-4.0f, 3.0f, 0.0f}, {3.0f, -3.0f, 2.0f}, {-3.0f, 0.0f, 4.0f}};
    auto& orbit = camera.addComponent<CameraRotate>();
    orbit.targetObject = centre;
    orbit.rotateOnOff = 0.0f;
    frames(1);
    for (const ds::Vec3& place : places) {
        SCOPED_TRACE(place.x);
        orbit.setEnabled(false);
        camera.transform().setPosition(glm::normalize(place) * 5.0f);
        camera.transform().lookAt(ds::kVec3Zero);
        const ds::Vec3 before = camera.transform().position();
        orbit.setEnabled(true);
        frames(30);
        EXPECT_LT(glm::distance(camera.transform().position(), before), 1e-3f);
    }
}

TEST_F(CameraFixture, PinchStaysWithinItsLimitsAndTheCameraRestsWhereItIs) {
    ds::SceneObject& rig = engine.createObject("Rig");
    camera.setParent(&rig);
    camera.transform().setPosition({0.0f, 0.0f, -5.0f});
    camera.transform().lookAt(ds::kVec3Zero);
    auto& touch = rig.addComponent<TouchCam>();
    touch.CameraRig = rig;
    touch.Camera = camera;
    const auto distance = [&] { return glm::length(camera.transform().position()); };
    frames(120);
    EXPECT_NEAR(distance(), 5.0f, 1e-4f);  // no input, no drift
    // Fingers spread far apart: in to 60 % of the rest distance and no nearer.
    const auto pinch = [&](float from, float to) {
        input.queueTouch(1, ds::TouchPhase::Began, {640.0f - from, 360.0f});
        input.queueTouch(2, ds::TouchPhase::Began, {640.0f + from, 360.0f});
        frames(1);
        for (int step = 1; step <= 20; ++step) {
            const float half = from + (to - from) * static_cast<float>(step) / 20.0f;
            input.queueTouch(1, ds::TouchPhase::Moved, {640.0f - half, 360.0f});
            input.queueTouch(2, ds::TouchPhase::Moved, {640.0f + half, 360.0f});
            frames(1);
        }
        input.queueTouch(1, ds::TouchPhase::Ended, {640.0f - to, 360.0f});
        input.queueTouch(2, ds::TouchPhase::Ended, {640.0f + to, 360.0f});
        frames(2);
    };
    pinch(50.0f, 60.0f);  // 20 px wider: 2 m in
    EXPECT_NEAR(distance(), 3.0f, 1e-3f);
    pinch(50.0f, 300.0f);
    EXPECT_NEAR(distance(), 5.0f * TouchCam::kPinchNear, 1e-3f);
    pinch(300.0f, 10.0f);
    EXPECT_NEAR(distance(), 5.0f * TouchCam::kPinchFar, 1e-3f);
    frames(120);
    EXPECT_NEAR(distance(), 5.0f * TouchCam::kPinchFar, 1e-3f);
}

TEST_F(CameraFixture, TheOrbitHandsTheViewToTheRigOfTheLastInputWithoutAJump) {
    ds::SceneObject& rig = engine.createObject("Rig");
    camera.setParent(&rig);
    camera.transform().setPosition({-3.0f, 1.0f, 4.0f});
    camera.transform().lookAt(ds::kVec3Zero);
    auto& orbit = engine.createObject("Orbit").addComponent<GarageOrbit>();
    auto& touch = rig.addComponent<TouchCam>();
    touch.CameraRig = rig;
    touch.Camera = camera;
    auto& mouse = camera.addComponent<CameraRotate>();
    mouse.targetObject = rig;
    mouse.rotateOnOff = 0.0f;
    orbit.mouseRig = mouse;
    orbit.touchRig = touch;
    orbit.setEnabled(false);
    frames(1);
    EXPECT_FALSE(mouse.enabled());
    EXPECT_FALSE(touch.enabled());

    orbit.setEnabled(true);  // the glide has ended
    EXPECT_TRUE(mouse.enabled());
    EXPECT_FALSE(touch.enabled());
    const ds::Vec3 rested = camera.transform().position();
    frames(5);
    EXPECT_LT(glm::distance(camera.transform().position(), rested), 1e-3f);

    // A finger: the touch rig takes over from where the camera is, and turns it.
    input.queueTouch(0, ds::TouchPhase::Began, {400.0f, 300.0f});
    frames(1);
    EXPECT_TRUE(orbit.touchInUse);
    EXPECT_TRUE(touch.enabled());
    EXPECT_FALSE(mouse.enabled());
    EXPECT_LT(glm::distance(camera.transform().position(), rested), 1e-3f);
    input.queueTouch(0, ds::TouchPhase::Moved, {500.0f, 300.0f});
    frames(1);
    EXPECT_GT(glm::distance(camera.transform().position(), rested), 0.1f);
    EXPECT_NEAR(glm::length(camera.transform().position()), glm::length(rested), 1e-3f);  // orbits
    input.queueTouch(0, ds::TouchPhase::Ended, {500.0f, 300.0f});
    frames(2);
    EXPECT_TRUE(touch.enabled());

    // Left alone, the view goes back to the mouse rig (whose slow turn then starts), no jump.
    ds::Vec3 turned = camera.transform().position();
    frames(static_cast<int>(GarageOrbit::kTouchHoldSeconds * 60.0f) + 1);
    EXPECT_FALSE(orbit.touchInUse);
    EXPECT_TRUE(mouse.enabled());
    EXPECT_LT(glm::distance(camera.transform().position(), turned), 1e-3f);
    input.queueTouch(0, ds::TouchPhase::Began, {400.0f, 300.0f});
    frames(1);
    EXPECT_TRUE(touch.enabled());
    input.queueTouch(0, ds::TouchPhase::Ended, {400.0f, 300.0f});
    frames(2);

    // The mouse again: its rig re-centres on the camera's placement, no jump either.
    turned = camera.transform().position();
    input.queueMouseButton(ds::MouseButton::Left, true);
    frames(1);
    EXPECT_FALSE(orbit.touchInUse);
    EXPECT_TRUE(mouse.enabled());
    EXPECT_FALSE(touch.enabled());
    EXPECT_LT(glm::distance(camera.transform().position(), turned), 1e-3f);
    input.queueMouseButton(ds::MouseButton::Left, false);
    frames(1);

    orbit.setEnabled(false);  // the next glide
    EXPECT_FALSE(mouse.enabled());
    EXPECT_FALSE(touch.enabled());
}

}  // namespace
}  // namespace game
