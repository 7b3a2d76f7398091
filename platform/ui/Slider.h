#pragma once

#include <span>
#include <string_view>

#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace ds {

/// Which way a slider's value grows across its rectangle.
enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
std::span<const std::string_view> enumNames(SliderDirection);

/// A value the player drags between minValue and maxValue (the whole rectangle is the track).
class Slider : public Selectable {
    DS_COMPONENT(Slider)
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    /// Values snap to whole numbers.
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    /// How thick the drawn bar is, in the slider's own units across its direction; 0 draws the
    /// whole rectangle. A rectangle grown to take a thumb keeps a slim bar in its middle.
    float barThickness = 0.0f;
    /// The player's changes only.
    UiEvent<float> onValueChanged;

    float value() const { return m_value; }
    /// Set by code: clamped to the range (and rounded with wholeNumbers); no handlers run.
    void setValue(float value);
    /// The player moves the slider: clamped and rounded like setValue; onValueChanged runs when
    /// the value changed. Ignored unless interactable, enabled and on an active object.
    void slideTo(float value);
    /// The player moves the slider by `steps` key or d-pad presses (negative: toward minValue).
    /// A press is a tenth of the range, or 1 with wholeNumbers, and lands on whole presses from
    /// minValue, so a value set by dragging joins the steps. As slideTo otherwise.
    void step(int steps);
    /// The value as a fraction of the range, 0..1.
    float normalizedValue() const;

    static void describe(TypeBuilder<Slider>& t);

protected:
    void pointerDown(Vec2 positionInRect) override { slideToPoint(positionInRect); }
    void pointerDrag(Vec2 positionInRect) override { slideToPoint(positionInRect); }

private:
    float constrained(float value) const;
    void slideToPoint(Vec2 positionInRect);

    float m_value = 0.0f;
};

}  // namespace ds
