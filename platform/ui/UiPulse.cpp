/*
 * Drives the local scale from time since enabling, overwriting whatever scale the object had, on
 * all three axes.
 */
#include "platform/ui/UiPulse.h"

#include <cmath>
#include <numbers>

#include "platform/core/Engine.h"

namespace ds {

DS_DEFINE_COMPONENT(UiPulse, Component)

void UiPulse::describe(TypeBuilder<UiPulse>& t) {
    t.field("beatsPerSecond", &UiPulse::beatsPerSecond).field("amount", &UiPulse::amount);
}

float UiPulse::scaleAt(float seconds, float beats, float amountOfScale) {
    // |sin| beats outward only, so the label never shrinks below its authored size.
    const float phase = seconds * beats * std::numbers::pi_v<float>;
    // At 2 beats per second and amount 0.15, the scale peaks at 1.15 after 0.25 s and is back to 1
    // at 0.5 s.
    return 1.0f + amountOfScale * std::abs(std::sin(phase));
}

void UiPulse::onEnable() { m_elapsed = 0.0f; }

void UiPulse::onDisable() { transform().setLocalScale(Vec3(1.0f)); }

void UiPulse::onFrame() {
    m_elapsed += engine().time().unscaledDeltaTime();
    transform().setLocalScale(Vec3(scaleAt(m_elapsed, beatsPerSecond, amount)));
}

}  // namespace ds
