#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace game {

/// Scrolls the main texture of its object's renderer (water, a sign, a conveyor) at a steady rate.
class Animationtexture : public ds::Component {
    DS_COMPONENT(Animationtexture)
public:
    ds::Vec2 Animationspeed{-0.5f, 0.0f};  ///< texture units per second
    ds::Vec2 uvOffset{0.0f, 0.0f};         ///< grows without wrapping, also while the renderer is off

    static void describe(ds::TypeBuilder<Animationtexture>& t);

protected:
    void onLateFrame() override;
};

}  // namespace game
