#pragma once

#include "platform/core/Component.h"

namespace ds {
class Text;
class Image;
}  // namespace ds

namespace game {

/// An objective result row of the completion screen: the labels only; the race manager writes them.
class Level_Objective_Rewards : public ds::Component {
    DS_COMPONENT(Level_Objective_Rewards)
public:
    ds::Ref<ds::Text> levelObjectText;
    ds::Ref<ds::Text> levelObjectivePlayerValue;
    ds::Ref<ds::Text> creditRewardText;
    ds::Ref<ds::Text> coinRewardText;

    static void describe(ds::TypeBuilder<Level_Objective_Rewards>& t);
};

}  // namespace game
