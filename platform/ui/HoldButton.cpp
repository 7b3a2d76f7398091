/*
 * Turns pointer presses into one hold on an input action. The pointer count decides when: going
 * from 0 to 1 adds the hold, returning to 0 removes it, and disabling drops it at once whatever
 * the count.
 */
#include "platform/ui/HoldButton.h"

#include "platform/input/Input.h"

namespace ds {

DS_DEFINE_COMPONENT(HoldButton, Selectable)

void HoldButton::describe(TypeBuilder<HoldButton>& t) {
    t.field("action", &HoldButton::action).property("isHeld", [](const HoldButton& b) { return b.isHeld(); });
}

void HoldButton::pointerDown(Vec2) {
    if (m_pointers++ == 0) {
        // Remembered so that the removal names the same action even if `action` changes during the
        // hold.
        m_heldAction = action;
        if (Input* in = installedInput(engine())) in->addScreenHold(m_heldAction);
    }
}

void HoldButton::pointerUp() {
    // A lift can arrive after release() has zeroed the count; going to -1 would make the next
    // press miss its hold.
    if (m_pointers == 0) return;
    if (--m_pointers == 0) {
        if (Input* in = installedInput(engine())) in->removeScreenHold(m_heldAction);
    }
}

void HoldButton::release() {
    if (m_pointers == 0) return;
    m_pointers = 0;
    // At shutdown the Input may already be gone: nothing is left to release then.
    if (Input* in = installedInput(engine())) in->removeScreenHold(m_heldAction);
}

}  // namespace ds
