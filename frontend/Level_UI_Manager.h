#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace game {

/// The track panel's counter of open tracks, one number for all maps: choosing the highest open
/// track opens the next, up to 6. Each direct child of `panel` is a track button with a Track_ID.
class Level_UI_Manager : public ds::Component {
    DS_COMPONENT(Level_UI_Manager)
public:
    static constexpr std::int32_t kMaxUnlockedLevels = 6;

    std::int32_t currentMap = 0;
    std::int32_t currentLevel = 0;
    std::int32_t unlockedLevels = 1;
    std::string unlockedLevelIcon;  ///< sprite
    std::string lockedLevelIcon;    ///< sprite
    ds::Ref<ds::SceneObject> panel;

    static void describe(ds::TypeBuilder<Level_UI_Manager>& t);

protected:
    void onStart() override;
    void onFrame() override;
};

}  // namespace game
