#pragma once

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include <memory>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/TriangleMesh.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/CarController.h"

namespace ds::test {

/// Frames of one physics step each, a flat floor with its top at y = 0, and a car to drive.
struct VehicleFixture : testing::Test {
    static constexpr float kStep = Time::kFixedDeltaTime;

    VehicleFixture() {
        // A mesh, not a box: ray casts against a big box come back centimetres short.
        auto floor = std::make_shared<TriangleMesh>();
        floor->positions = {{-500, 0, -500}, {-500, 0, 500}, {500, 0, 500}, {500, 0, -500}};
        floor->indices = {0, 1, 2, 0, 2, 3};  // clockwise seen from above: facing up
        engine.createObject("Floor").addComponent<MeshCollider>().sharedMesh = floor;
    }

    void step(int steps = 1) {
        for (int i = 0; i < steps; ++i) engine.runFrame(kStep);
    }
    void stepFor(float seconds) { step(static_cast<int>(seconds / kStep + 0.5f)); }

    /// A 1200 kg car on the floor, settled on its springs.
    CarController& car(const Vec3& position = {0.0f, 0.8f, 0.0f}) {
        SceneObject& root = engine.createObject("Car");
        root.transform().setPosition(position);
        auto& body = root.addComponent<RigidBody>();
        body.mass = 1200.0f;
        body.angularDrag = 0.5f;
        body.centerOfMass = {0.0f, -0.15f, 0.0f};
        auto& box = root.addComponent<BoxCollider>();
        box.center = {0.0f, 0.2f, 0.0f};
        box.size = {1.8f, 0.7f, 4.2f};
        auto& controller = root.addComponent<CarController>();
        controller.engineTorqueCurve = AnimationCurve::linear(900.0f, 200.0f, 6800.0f, 240.0f);
        stepFor(1.0f);
        return controller;
    }

    static float yawDegrees(const CarController& c) {
        const Vec3 f = c.transform().forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }

    Engine engine;
};

}  // namespace ds::test
