#pragma once

#include "platform/core/Component.h"

namespace game {

/// Reloads the current scene.
class replay : public ds::Component {
    DS_COMPONENT(replay)
public:
    void restartCurrentScene();

    static void describe(ds::TypeBuilder<replay>& t);
};

}  // namespace game
