#pragma once

#include "platform/core/Component.h"

namespace game {

/// Keeps its object facing the same way as the main camera (floating texts, sprites).
class Billboard : public ds::Component {
    DS_COMPONENT(Billboard)
public:
protected:
    void onLateFrame() override;
};

}  // namespace game
