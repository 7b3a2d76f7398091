#pragma once

#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace ds {

/// An on/off switch (a check box).
class Toggle : public Selectable {
    DS_COMPONENT(Toggle)
public:
    /// The player's changes only.
    UiEvent<bool> onValueChanged;

    bool isOn() const { return m_isOn; }
    /// Set by code: no handlers run.
    void setIsOn(bool on) { m_isOn = on; }
    /// A click as the player makes it: flips the switch and runs onValueChanged, unless the
    /// toggle is not interactable, disabled or on an inactive object.
    void press();

    static void describe(TypeBuilder<Toggle>& t);

protected:
    void pointerClick() override { press(); }

private:
    bool m_isOn = false;
};

}  // namespace ds
