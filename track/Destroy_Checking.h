#pragma once

#include "platform/core/Component.h"

namespace game {

/// On a destroy target's inner trigger: notes that the player's car went through it.
class Destroy_Checking : public ds::Component {
    DS_COMPONENT(Destroy_Checking)
public:
    bool isCollided = false;

    static void describe(ds::TypeBuilder<Destroy_Checking>& t);

protected:
    void onTriggerEnter(ds::Collider& other) override;
};

}  // namespace game
