#pragma once

#include "platform/core/Component.h"

namespace ds {
class Text;
}

namespace game {

/// The lap line of a lap track: every entry of the player's car trigger adds one to the race
/// manager's `lapCount`. No check of direction or distance: reversing through it counts again.
class LapTrigger : public ds::Component {
    DS_COMPONENT(LapTrigger)
public:
    ds::Ref<ds::Text> lapShowText;

    static void describe(ds::TypeBuilder<LapTrigger>& t);

protected:
    void onTriggerEnter(ds::Collider& other) override;

private:
    ds::Routine DelayToDisable();
};

}  // namespace game
