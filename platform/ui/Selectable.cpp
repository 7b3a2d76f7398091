/*
 * Registers the shared control fields for reflection; focus is exposed as a computed property,
 * because UiSystem owns that state.
 */
#include "platform/ui/Selectable.h"

namespace ds {

DS_DEFINE_COMPONENT(Selectable, Component)

void Selectable::describe(TypeBuilder<Selectable>& t) {
    t.field("interactable", &Selectable::interactable)
        .primary("interactable")
        .field("navigable", &Selectable::navigable)
        .property("hasNavigationFocus", [](const Selectable& s) { return s.hasNavigationFocus(); });
}

}  // namespace ds
