/*
 * Clicks and the reflected "press" operation share press(), so both obey the same interactable
 * check.
 */
#include "platform/ui/Button.h"

namespace ds {

DS_DEFINE_COMPONENT(Button, Selectable)

void Button::describe(TypeBuilder<Button>& t) { t.operation("press", &Button::press); }

void Button::press() {
    if (!isInteractable()) return;
    onClick.invoke();
}

}  // namespace ds
