#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace game {

/// On an obstacle's solid body: notes that the player's car touched it and shows one mishap text.
class Obstacle_Check : public ds::Component {
    DS_COMPONENT(Obstacle_Check)
public:
    bool isCollided = false;
    std::vector<std::string> obstacleNames{"OOPS!", "OH NOO!", "OUCH!", "BOOM!", "WREAK'D", "DAMN!"};
    bool enabledText = false;

    static void describe(ds::TypeBuilder<Obstacle_Check>& t);

protected:
    void onCollisionEnter(const ds::Collision& contact) override;
};

}  // namespace game
