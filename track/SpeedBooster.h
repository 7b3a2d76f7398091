#pragma once

#include "platform/core/Component.h"

namespace game {

/// A boost pick-up on the track: the player's car trigger entering it refills the boost gauge
/// and adds one to the race manager's destroy count. It stays in place.
class SpeedBooster : public ds::Component {
    DS_COMPONENT(SpeedBooster)

protected:
    void onTriggerEnter(ds::Collider& other) override;
};

}  // namespace game
