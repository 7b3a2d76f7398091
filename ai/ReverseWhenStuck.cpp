/*
 * Watches the body's speed on each physics step and adds up the time it stays slow. Once that time
 * passes the limit, a routine raises TakingReverse and keeps the controller switched off, counting
 * its duration in frame time. While the flag is up, the physics step also applies the backward
 * force, so the routine decides how long the reversal lasts and the step does the pushing. When
 * the routine ends it clears the flag, gives control back and restarts the slow-time count.
 */
#include "ai/ReverseWhenStuck.h"

#include <cmath>

#include "ai/AiCarContrtoller.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/RigidBody.h"

namespace Torvane {

DS_DEFINE_COMPONENT(ReverseWhenStuck, ds::Component)

void ReverseWhenStuck::describe(ds::TypeBuilder<ReverseWhenStuck>& t) {
    t.field("AiCarContrtoller", &ReverseWhenStuck::AiCarContrtoller)
        .field("rb", &ReverseWhenStuck::rb)
        .field("minVelocityToReverse", &ReverseWhenStuck::minVelocityToReverse)
        .field("groundCheck", &ReverseWhenStuck::groundCheck)
        .field("speedValue", &ReverseWhenStuck::speedValue)
        .field("reverseTime", &ReverseWhenStuck::reverseTime)
        .field("velocity", &ReverseWhenStuck::velocity)
        .field("timeToStartReverse", &ReverseWhenStuck::timeToStartReverse)
        .field("reverseStartTime", &ReverseWhenStuck::reverseStartTime)
        .field("TakingReverse", &ReverseWhenStuck::TakingReverse)
        .operation("TakeReverse", &ReverseWhenStuck::TakeReverse);
}

ReverseWhenStuck::StuckCount ReverseWhenStuck::countStuck(float timeToStartReverse, float velocity,
                                                          float minVelocityToReverse, float reverseStartTime,
                                                          float dt) {
    StuckCount count;
    // One step at or above the minimum speed clears the whole count. With a minimum of 0 the test
    // can't pass, because a speed is not negative, so reversing never starts.
    count.timeToStartReverse = velocity < minVelocityToReverse ? timeToStartReverse + dt : 0.0f;
    // The limit must be exceeded, not just met: with a limit of 3 s and a step of 0.5 s, a count
    // of 2.75 becomes 3.25, which starts the reversal and returns the count to 0.
    if (count.timeToStartReverse > reverseStartTime) {
        count.startReverse = true;
        count.timeToStartReverse = 0.0f;
    }
    return count;
}

float ReverseWhenStuck::reverseForce(float accelerationForce, float dt, const ds::AnimationCurve& ReverseCurve,
                                     float forwardSpeed) {
    // The curve is read at the speed in units of 100 m/s, so 25 m/s forward or backward reads it
    // at 0.25. With an accelerationForce of 50, a step of 0.02 s and a curve value of 1 the result
    // is 1000.
    return accelerationForce * dt * 1000.0f * ReverseCurve.evaluate(std::abs(forwardSpeed) / 100.0f);
}

void ReverseWhenStuck::onStart() {
    // These lookups replace a controller or body set in data; groundCheck is not looked up and has
    // to come from data.
    AiCarContrtoller = getComponent<Torvane::AiCarContrtoller>();
    rb = getComponent<ds::RigidBody>();
}

void ReverseWhenStuck::onPhysicsStep() {
    const ds::RigidBody* body = rb.get();
    if (body == nullptr) return;
    velocity = glm::length(body->velocity());
    const StuckCount count = countStuck(timeToStartReverse, velocity, minVelocityToReverse, reverseStartTime,
                                        engine().time().fixedDeltaTime());
    timeToStartReverse = count.timeToStartReverse;
    if (count.startReverse) startRoutine(startReverse());
    if (TakingReverse) TakeReverse();
}

ds::Routine ReverseWhenStuck::startReverse() {
    float elapsed = 0.0f;
    // With a reverseTime of 0 the loop is skipped and the controller is never switched off.
    while (elapsed < reverseTime) {
        TakingReverse = true;
        // Repeated on each pass, so a controller that other code turns on during the reversal goes
        // off again on the next frame.
        if (Torvane::AiCarContrtoller* controller = AiCarContrtoller.get()) controller->setEnabled(false);
        elapsed += engine().time().deltaTime();
        co_await ds::NextFrame{};
    }
    TakingReverse = false;
    if (Torvane::AiCarContrtoller* controller = AiCarContrtoller.get()) controller->setEnabled(true);
    timeToStartReverse = 0.0f;
}

void ReverseWhenStuck::TakeReverse() {
    Torvane::AiCarContrtoller* controller = AiCarContrtoller.get();
    ds::RigidBody* body = rb.get();
    const ds::SceneObject* check = groundCheck.get();
    if (controller == nullptr || body == nullptr || check == nullptr) return;
    // This has to come before the force, which takes its forward speed from carVelocity.z;
    // SkidMarksAi also reads the sideways part.
    controller->carVelocity =
        Torvane::AiCarContrtoller::toCarSpace(body->velocity(), controller->transform().rotation());
    controller->tireVisuals();
    speedValue = reverseForce(controller->accelerationForce, engine().time().fixedDeltaTime(),
                              controller->ReverseCurve, controller->carVelocity.z);
    const ds::Transform& at = check->transform();
    // The push acts at the groundCheck point, so it also turns the body when its line misses the
    // centre of mass.
    body->addForceAtPosition(-at.forward() * speedValue, at.position());
}

}  // namespace Torvane
