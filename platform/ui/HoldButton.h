#pragma once

#include "platform/input/InputAction.h"
#include "platform/ui/Selectable.h"

namespace ds {

/// An on-screen driving button (throttle, brake, left, right): holds its input action in the
/// installed Input from the moment a pointer goes down on it until the last such pointer is
/// lifted, and lets go when it is hidden, disabled or destroyed. Not a focus stop: the arrow
/// keys drive the car instead.
class HoldButton : public Selectable {
    DS_COMPONENT(HoldButton)
public:
    InputAction action = InputAction::Throttle;

    HoldButton() { navigable = false; }
    bool isHeld() const { return m_pointers > 0; }

    static void describe(TypeBuilder<HoldButton>& t);

protected:
    void pointerDown(Vec2 positionInRect) override;
    void pointerUp() override;
    void onDisable() override { release(); }

private:
    void release();

    int m_pointers = 0;
    InputAction m_heldAction = InputAction::Throttle;  // what the hold was added for
};

}  // namespace ds
