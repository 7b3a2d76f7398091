#pragma once

#include "platform/core/Component.h"

namespace Torvane {

/// A test target: jumps to a random spot on the diagonal x = z when anything enters its trigger.
class RandomTargetPosition : public ds::Component {
    DS_COMPONENT(RandomTargetPosition)
public:
    /// Moves the object to (k, 0, k) for a random integer k in [-200, 200).
    void setRandomPos();

    static void describe(ds::TypeBuilder<RandomTargetPosition>& t);

protected:
    void onTriggerEnter(ds::Collider& other) override;
};

}  // namespace Torvane
