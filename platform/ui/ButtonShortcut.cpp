/*
 * Exposes the shortcut's two settings to reflection; the matching itself sits inline in answers().
 */
#include "platform/ui/ButtonShortcut.h"

namespace ds {

DS_DEFINE_COMPONENT(ButtonShortcut, Component)

void ButtonShortcut::describe(TypeBuilder<ButtonShortcut>& t) {
    t.field("action", &ButtonShortcut::action).field("back", &ButtonShortcut::back);
}

}  // namespace ds
