#pragma once

#include "platform/core/AnimationCurve.h"
#include "platform/core/Component.h"

namespace ds {
class RigidBody;
class SceneObject;
}  // namespace ds

namespace Torvane {

class AiCarContrtoller;

/// Notices an AI car that has been almost still for `reverseStartTime` seconds and backs it up for
/// `reverseTime` seconds with its controller switched off, then hands control back.
class ReverseWhenStuck : public ds::Component {
    DS_COMPONENT(ReverseWhenStuck)
public:
    ds::Ref<Torvane::AiCarContrtoller> AiCarContrtoller;
    ds::Ref<ds::RigidBody> rb;
    float minVelocityToReverse = 0.0f;  ///< m/s
    ds::Ref<ds::SceneObject> groundCheck;
    float speedValue = 0.0f;  ///< N, the reverse force of the last step
    float reverseTime = 0.0f; ///< s
    float velocity = 0.0f;    ///< m/s
    float timeToStartReverse = 0.0f;  ///< s spent below minVelocityToReverse
    float reverseStartTime = 3.0f;    ///< s
    bool TakingReverse = false;

    /// One physics step of reversing.
    void TakeReverse();

    /// The slow-time count after one step: the new count and whether reversing starts now.
    struct StuckCount {
        float timeToStartReverse = 0.0f;
        bool startReverse = false;
    };
    static StuckCount countStuck(float timeToStartReverse, float velocity, float minVelocityToReverse,
                                 float reverseStartTime, float dt);
    /// The reverse force magnitude (N) for `forwardSpeed` m/s.
    static float reverseForce(float accelerationForce, float dt, const ds::AnimationCurve& ReverseCurve,
                              float forwardSpeed);

    static void describe(ds::TypeBuilder<ReverseWhenStuck>& t);

protected:
    void onStart() override;
    void onPhysicsStep() override;

private:
    ds::Routine startReverse();
};

}  // namespace Torvane
