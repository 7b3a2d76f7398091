/*
 * Switches the wheel editor on the same object off while this component is enabled and on again
 * when it is disabled. The wheel references are only registered here; the editor reads them when
 * it applies its layout.
 */
#include "ai/ReferencesAI.h"

#include "ai/VehicleEditorAI.h"
#include "platform/core/SceneObject.h"

namespace Torvane {

DS_DEFINE_COMPONENT(ReferencesAI, ds::Component)

void ReferencesAI::describe(ds::TypeBuilder<ReferencesAI>& t) {
    t.field("GroundRayPt", &ReferencesAI::GroundRayPt)
        .field("wheels", &ReferencesAI::wheels)
        .field("wheelFL", &ReferencesAI::wheelFL)
        .field("wheelFR", &ReferencesAI::wheelFR)
        .field("wheelRL", &ReferencesAI::wheelRL)
        .field("wheelRR", &ReferencesAI::wheelRR);
}

void ReferencesAI::onEnable() {
    if (VehicleEditorAI* editor = getComponent<VehicleEditorAI>()) editor->setEnabled(false);
}

// The editor's earlier state is not remembered, so it comes on here even if it was off before.
void ReferencesAI::onDisable() {
    if (VehicleEditorAI* editor = getComponent<VehicleEditorAI>()) editor->setEnabled(true);
}

}  // namespace Torvane
