#pragma once

#include "platform/core/Component.h"

namespace ds {

/// A small interface animation: while enabled, the object's scale beats around 1 (a label that
/// calls for attention); disabling it puts the scale back to 1. Runs on unscaled time, so it keeps
/// beating on a paused screen.
class UiPulse : public Component {
    DS_COMPONENT(UiPulse)
public:
    float beatsPerSecond = 2.0f;
    float amount = 0.15f;  ///< largest change of scale, as a fraction of 1

    /// The scale `seconds` after the animation was switched on.
    static float scaleAt(float seconds, float beatsPerSecond, float amount);

    static void describe(TypeBuilder<UiPulse>& t);

protected:
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;

private:
    float m_elapsed = 0.0f;
};

}  // namespace ds
