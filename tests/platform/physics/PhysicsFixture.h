/*
 * Gives physics tests an engine of their own and a clock that moves in whole physics steps. A test
 * creates bodies with the builders, adjusts fields through the returned references, then advances
 * time with step or stepFor and reads the result. ContactLog is a component that appends each
 * contact to a journal owned by the test, so several logs can share one journal and show the order
 * of hooks across objects.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"

namespace ds::test {

/// An engine whose frames are exactly one physics step long, a ground box whose top is y = 0,
/// and builders for bodies.
struct PhysicsFixture : testing::Test {
    static constexpr float kStep = Time::kFixedDeltaTime;

    Engine engine;

    void step(int steps = 1) {
        for (int i = 0; i < steps; ++i) engine.runFrame(kStep);
    }
    // Rounds because the float quotient can fall just short of a whole number: 249.99998 must give
    // 250 steps, where a plain cast would give 249.
    void stepFor(float seconds) { step(static_cast<int>(std::lround(seconds / kStep))); }

    SceneObject& ground() {
        SceneObject& o = engine.createObject("Ground");
        o.transform().setPosition(Vec3(0.0f, -0.5f, 0.0f));
        o.addComponent<BoxCollider>().size = Vec3(200.0f, 1.0f, 200.0f);
        return o;
    }

    /// A dynamic body with a sphere collider (or none when radius is 0).
    RigidBody& sphereBody(const std::string& name, const Vec3& position, float radius = 0.5f, float mass = 1.0f) {
        SceneObject& o = engine.createObject(name);
        o.transform().setPosition(position);
        if (radius > 0.0f) o.addComponent<SphereCollider>().radius = radius;
        RigidBody& body = o.addComponent<RigidBody>();
        body.mass = mass;
        return body;
    }

    RigidBody& boxBody(const std::string& name, const Vec3& position, const Vec3& size, float mass = 1.0f) {
        SceneObject& o = engine.createObject(name);
        o.transform().setPosition(position);
        o.addComponent<BoxCollider>().size = size;
        RigidBody& body = o.addComponent<RigidBody>();
        body.mass = mass;
        return body;
    }
};

/// Writes "label hook other" for every contact hook it receives.
class ContactLog : public Component {
public:
    // Keeps the journal's address, so the journal must outlive this component.
    ContactLog(std::vector<std::string>& journal, std::string label) : m_journal(&journal), m_label(std::move(label)) {}

    std::vector<Collision> collisions;

protected:
    void onTriggerEnter(Collider& other) override { note("triggerEnter", other); }
    void onTriggerExit(Collider& other) override { note("triggerExit", other); }
    void onCollisionEnter(const Collision& contact) override {
        // Recorded before the collider is looked at, so a contact whose collider reference is
        // empty still counts here although it adds no journal line.
        collisions.push_back(contact);
        if (Collider* other = contact.collider.get()) note("collisionEnter", *other);
    }

private:
    void note(const char* hook, Collider& other) {
        m_journal->push_back(m_label + " " + hook + " " + other.object().name());
    }

    std::vector<std::string>* m_journal;
    std::string m_label;
};

}  // namespace ds::test
