#pragma once

#include <cstdint>

#include "platform/core/Component.h"

namespace game {

/// Keeps a per-frame copy of the chosen map ("SELECTED_MAP") for the lock panels.
class Level_Loader : public ds::Component {
    DS_COMPONENT(Level_Loader)
public:
    std::int32_t map_ID = 0;

    static void describe(ds::TypeBuilder<Level_Loader>& t);

protected:
    void onFrame() override;
};

}  // namespace game
