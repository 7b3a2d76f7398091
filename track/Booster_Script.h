#pragma once

#include "platform/core/Component.h"

namespace ds {
class SceneObject;
}

namespace game {

/// On the player's car: switches the car's boost effect (an object with a sound) on and off.
class Booster_Script : public ds::Component {
    DS_COMPONENT(Booster_Script)
public:
    ds::Ref<ds::SceneObject> boosters;

    void EnableBoosters();
    void DisableBoosters();

    static void describe(ds::TypeBuilder<Booster_Script>& t);
};

}  // namespace game
