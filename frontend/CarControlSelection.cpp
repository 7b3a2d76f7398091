/*
 * Keeps the steering choice in the field and the store together, and sets the highlights from the
 * field every frame. A choice needs no redraw of its own: the next frame shows it.
 */
#include "frontend/CarControlSelection.h"

#include "save/SavedKeys.h"
#include "platform/prefs/PrefStore.h"

namespace game {

DS_DEFINE_COMPONENT(CarControlSelection, ds::Component)

void CarControlSelection::describe(ds::TypeBuilder<CarControlSelection>& t) {
    t.field("LR_HighLight_GO", &CarControlSelection::LR_HighLight_GO)
        .field("wheel_HighLight_GO", &CarControlSelection::wheel_HighLight_GO)
        .field("carControlID", &CarControlSelection::carControlID)
        .operation("Change_selected_Control", &CarControlSelection::Change_selected_Control);
}

void CarControlSelection::onStart() {
    // With nothing stored, the field's value is the default, and the call below writes it to the
    // store.
    carControlID = ds::prefs(engine()).getInt(SavedKeys::kSelectControl, carControlID);
    Change_selected_Control(carControlID);
}

void CarControlSelection::onFrame() {
    // Another id, such as 2, leaves both highlights as they were.
    if (carControlID != 0 && carControlID != 1) return;
    if (ds::SceneObject* buttons = LR_HighLight_GO.get()) buttons->setActive(carControlID == 0);
    if (ds::SceneObject* wheel = wheel_HighLight_GO.get()) wheel->setActive(carControlID == 1);
}

void CarControlSelection::Change_selected_Control(std::int32_t id) {
    carControlID = id;
    ds::prefs(engine()).setInt(SavedKeys::kSelectControl, id);
}

}  // namespace game
