#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/input/InputAction.h"

namespace ds {

/// Lets a key or pad button press the Button on the same object, through the UI: UiSystem
/// presses it when `action` goes down (and, with `back`, when Back does) while the button is
/// shown, interactable and not covered by another control. Unplugging the gamepad presses a
/// shown Pause button.
class ButtonShortcut : public Component {
    DS_COMPONENT(ButtonShortcut)
public:
    InputAction action = InputAction::Back;
    bool back = false;  ///< Back (Escape, pad B) presses it too

    bool answers(InputAction pressed) const { return pressed == action || (back && pressed == InputAction::Back); }

    static void describe(TypeBuilder<ButtonShortcut>& t);
};

}  // namespace ds
