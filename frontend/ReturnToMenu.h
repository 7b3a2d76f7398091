#pragma once

#include "platform/core/Component.h"

namespace game {

/// The way back from a scene that has no menu of its own (the shop, the fourth-map placeholder):
/// its button loads the menu scene.
class ReturnToMenu : public ds::Component {
    DS_COMPONENT(ReturnToMenu)
public:
    static constexpr int kMenuBuildIndex = 1;

    void Button_Back();

    static void describe(ds::TypeBuilder<ReturnToMenu>& t);
};

}  // namespace game
