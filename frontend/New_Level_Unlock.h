#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/EngineInstance.h"
#include "platform/core/SceneObject.h"

namespace game {

/// The level-completion singleton: lives from its first creation until the application ends (a
/// later copy destroys itself), shows the completed-level icons and records completions.
class New_Level_Unlock : public ds::Component {
    DS_COMPONENT(New_Level_Unlock)
public:
    /// The one live instance; empty before the first creation.
    static ds::EngineInstance<New_Level_Unlock> instance;

    /// Indexed by map + level (and + 1 in EndOfLevel), so they need at least 9 entries; an index
    /// past the end is skipped.
    std::vector<ds::Ref<ds::SceneObject>> lockedLevelIcons;
    std::vector<ds::Ref<ds::SceneObject>> unlockedLevelIcons;

    /// Records level `level` of map `map` as completed (flushed) and shows the next level's icon.
    void EndOfLevel(std::int32_t map, std::int32_t level);

    static void describe(ds::TypeBuilder<New_Level_Unlock>& t);

protected:
    void onCreate() override;
    void onStart() override;
};

}  // namespace game
