#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace game {

class Level_Loader;

/// Lock signs of the map and level buttons, from the unlock keys: a locked button shows its lock
/// and cannot be pressed. Each lock object lies on or inside the button it locks.
class Level_Selection : public ds::Component {
    DS_COMPONENT(Level_Selection)
public:
    ds::Ref<Level_Loader> level_Loader;  ///< found at start
    std::vector<ds::Ref<ds::SceneObject>> lockImages;
    std::vector<ds::Ref<ds::SceneObject>> unlockedImages;
    std::vector<ds::Ref<ds::SceneObject>> mapLockImages;
    std::vector<ds::Ref<ds::SceneObject>> mapUnlockedImages;

    /// Records the picked level of the current map when it is unlocked.
    void SelectLevel(std::int32_t level);
    void UpdateLevelLocks();
    void UpdateMap_Locks();

    static void describe(ds::TypeBuilder<Level_Selection>& t);

protected:
    void onStart() override;
};

}  // namespace game
