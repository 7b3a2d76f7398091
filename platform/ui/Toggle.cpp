/*
 * Flips the stored state before running the handlers, so isOn() already agrees with the value they
 * receive.
 */
#include "platform/ui/Toggle.h"

namespace ds {

DS_DEFINE_COMPONENT(Toggle, Selectable)

void Toggle::describe(TypeBuilder<Toggle>& t) {
    t.field("isOn", &Toggle::m_isOn).operation("press", &Toggle::press).primary("isOn");
}

void Toggle::press() {
    if (!isInteractable()) return;
    m_isOn = !m_isOn;
    onValueChanged.invoke(m_isOn);
}

}  // namespace ds
