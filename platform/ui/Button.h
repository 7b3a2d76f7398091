#pragma once

#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace ds {

/// A push button. Scripts comparing a reference to a button compare whether it is interactable.
class Button : public Selectable {
    DS_COMPONENT(Button)
public:
    UiEvent<> onClick;

    /// A click as the player makes it: runs onClick, unless the button is not interactable,
    /// disabled or on an inactive object.
    void press();

    static void describe(TypeBuilder<Button>& t);

protected:
    void pointerClick() override { press(); }
};

}  // namespace ds
