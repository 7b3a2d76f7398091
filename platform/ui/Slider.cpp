/*
 * Keeps a slider's value in range and maps player input onto it. Pointer positions and key steps
 * both become a target value passed to slideTo, which checks interactability, constrains the value
 * and notifies listeners only on a change; setValue constrains it too but stays silent.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace ds {

namespace {
// Must stay in the order of the SliderDirection enumerators.
constexpr std::string_view kDirectionNames[] = {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"};
}  // namespace

std::span<const std::string_view> enumNames(SliderDirection) { return kDirectionNames; }

DS_DEFINE_COMPONENT(Slider, Selectable)

void Slider::describe(TypeBuilder<Slider>& t) {
    t.field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .field("value", &Slider::m_value)
        .field("direction", &Slider::direction)
        .field("barThickness", &Slider::barThickness)
        .property("normalizedValue", [](const Slider& s) { return s.normalizedValue(); })
        .operation("slideTo", &Slider::slideTo)
        .primary("value");
}

float Slider::constrained(float value) const {
    // A range given backwards still clamps (std::clamp requires low <= high).
    const float low = std::min(minValue, maxValue);
    const float high = std::max(minValue, maxValue);
    float v = std::clamp(value, low, high);
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::setValue(float value) { m_value = constrained(value); }

void Slider::slideTo(float value) {
    if (!isInteractable()) return;
    const float v = constrained(value);
    // Compared after constraining, so dragging past an end or within one whole number raises no
    // repeated events.
    if (v == m_value) return;
    m_value = v;
    onValueChanged.invoke(m_value);
}

void Slider::step(int steps) {
    if (steps == 0 || maxValue == minValue) return;
    const float range = maxValue - minValue;
    // Signed like the range, so a step always goes from minValue toward maxValue.
    const float size = wholeNumbers ? std::copysign(1.0f, range) : range / 10.0f;
    // A value a hair off a step (float sums, a drag) counts as on it, so one press never stalls.
    constexpr float kOnStep = 1e-3f;
    // Position counted in steps from minValue. In a 0..1 range, 0.37 is at 3.7: one step up floors
    // to 3 and lands on 0.4, one step down ceils to 4 and lands on 0.3.
    const float at = (m_value - minValue) / size;
    const float from = steps > 0 ? std::floor(at + kOnStep) : std::ceil(at - kOnStep);
    slideTo(minValue + (from + static_cast<float>(steps)) * size);
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero.
    if (maxValue == minValue) return 0.0f;
    // The limits are public and can change without m_value being constrained again, hence the
    // clamp.
    return std::clamp((m_value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::slideToPoint(Vec2 positionInRect) {
    float t = 0.0f;
    switch (direction) {
        case SliderDirection::LeftToRight: t = positionInRect.x; break;
        case SliderDirection::RightToLeft: t = 1.0f - positionInRect.x; break;
        case SliderDirection::BottomToTop: t = positionInRect.y; break;
        case SliderDirection::TopToBottom: t = 1.0f - positionInRect.y; break;
    }
    // A drag can leave the rectangle, so the fraction is held to 0..1. With RightToLeft and a
    // 0..10 range, x = 0.25 gives 7.5.
    t = std::clamp(t, 0.0f, 1.0f);
    slideTo(minValue + (maxValue - minValue) * t);
}

}  // namespace ds
