#pragma once

#include "platform/core/Component.h"

namespace ds {
class SceneObject;
}

namespace game {

/// Hovers over the player's car at its own height, looking straight down along the car's heading.
class MiniMapTarget : public ds::Component {
    DS_COMPONENT(MiniMapTarget)
public:
    ds::Ref<ds::SceneObject> playerTarget;

    static void describe(ds::TypeBuilder<MiniMapTarget>& t);

protected:
    void onLateFrame() override;
};

}  // namespace game
