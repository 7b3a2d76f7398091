#pragma once

#include "platform/core/Component.h"

namespace ds {
class Text;
class Image;
}  // namespace ds

namespace game {

/// A race result row of the completion screen: place, car name, time and the row's amounts.
class Level_Objective_AI : public ds::Component {
    DS_COMPONENT(Level_Objective_AI)
public:
    ds::Ref<ds::Text> position;
    ds::Ref<ds::Text> playerName;
    ds::Ref<ds::Text> timerText;
    ds::Ref<ds::Text> creditRewardText;
    ds::Ref<ds::Text> coinRewardText;

    static void describe(ds::TypeBuilder<Level_Objective_AI>& t);
};

}  // namespace game
