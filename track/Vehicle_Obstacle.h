#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace game {

/// On the player's car: counts the obstacles passed cleanly and the targets destroyed as the car
/// leaves their volumes, and shows a praise or miss text for each.
class Vehicle_Obstacle : public ds::Component {
    DS_COMPONENT(Vehicle_Obstacle)
public:
    std::int32_t obstacleCount = 0;
    std::int32_t destroyCount = 0;
    std::vector<std::string> obstacleNames{"NICE!", "SUPERB!", "AMAZING!", "GREAT!", "SMOOTH!"};
    std::vector<std::string> destroyNames{"NICE!", "SUPERB!", "AMAZING!", "GREAT!", "SMOOTH!"};
    std::vector<std::string> destroyNamesExit{"OOPS!", "OH NOO!", "OUCH!", "WREAK'D", "DAMN!"};
    bool enabledText = false;

    /// Shows a uniformly picked entry of `names` through the floating-text display of `engine`'s scene.
    static void showPick(ds::Engine& engine, const std::vector<std::string>& names);

    static void describe(ds::TypeBuilder<Vehicle_Obstacle>& t);

protected:
    void onCollisionEnter(const ds::Collision& contact) override;
    void onTriggerExit(ds::Collider& other) override;
};

}  // namespace game
