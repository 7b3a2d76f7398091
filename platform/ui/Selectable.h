#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

namespace ds {

class UiSystem;

/// A control the player can work (Button, Toggle, Slider, InputField). A player's action on it
/// does nothing unless it is interactable, enabled and on an active object.
class Selectable : public Component {
    DS_COMPONENT(Selectable)
public:
    bool interactable = true;
    /// Keyboard and gamepad focus can land on it (driving controls say no: the arrow keys steer).
    bool navigable = true;

    /// interactable, enabled and active in hierarchy.
    bool isInteractable() const { return interactable && isActiveAndEnabled(); }
    /// Keyboard/gamepad focus is on this control (the UI painter draws a focus ring).
    bool hasNavigationFocus() const { return m_navigationFocus; }

    static void describe(TypeBuilder<Selectable>& t);

protected:
    friend class UiSystem;
    // Pointer events from UiSystem, only while isInteractable(). Positions are fractions of the
    // control's own rectangle (0,0 bottom-left, 1,1 top-right; outside when dragged off it).
    virtual void pointerDown(Vec2 /*positionInRect*/) {}
    virtual void pointerDrag(Vec2 /*positionInRect*/) {}
    /// Pressed and released over this control (or clicked by a script).
    virtual void pointerClick() {}
    /// A pointer that went down on this control was lifted, wherever it was lifted (also when
    /// the control stopped being interactable meanwhile).
    virtual void pointerUp() {}

private:
    bool m_navigationFocus = false;
};

}  // namespace ds
