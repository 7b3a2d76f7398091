#pragma once

#include "platform/core/Component.h"

namespace game {

/// Moves its object along the world's forward axis, speeding up until its speed reaches 1.
/// The move is per frame (scene units per frame), so the distance depends on the frame rate.
class Runner : public ds::Component {
    DS_COMPONENT(Runner)
public:
    float speed = 0.01f;        ///< scene units per frame
    float acceleration = 1.0f;  ///< speed gained per second, while speed is below 1

    static void describe(ds::TypeBuilder<Runner>& t);

protected:
    void onFrame() override;
};

}  // namespace game
