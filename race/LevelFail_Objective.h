#pragma once

#include "platform/core/Component.h"

namespace ds {
class Text;
class Image;
}  // namespace ds

namespace game {

/// A row of the failure screen: the objective, the value reached and the pass or fail mark.
class LevelFail_Objective : public ds::Component {
    DS_COMPONENT(LevelFail_Objective)
public:
    ds::Ref<ds::Text> levelFailObjectText;
    ds::Ref<ds::Text> levelFailObjectivePlayerValue;
    ds::Ref<ds::Image> checkMarkImage;

    static void describe(ds::TypeBuilder<LevelFail_Objective>& t);
};

}  // namespace game
