#pragma once

#include "platform/core/Component.h"

namespace ds {
class SceneObject;
}

namespace Torvane {

/// The wheel references of an AI car for `VehicleEditorAI`. While it is enabled the editor is off,
/// so the wheel layout saved with the car stands unchanged.
class ReferencesAI : public ds::Component {
    DS_COMPONENT(ReferencesAI)
public:
    ds::Ref<ds::SceneObject> GroundRayPt;  ///< not used by code
    ds::Ref<ds::SceneObject> wheels;       ///< container of the four wheels
    ds::Ref<ds::SceneObject> wheelFL;
    ds::Ref<ds::SceneObject> wheelFR;
    ds::Ref<ds::SceneObject> wheelRL;
    ds::Ref<ds::SceneObject> wheelRR;

    static void describe(ds::TypeBuilder<ReferencesAI>& t);

protected:
    void onEnable() override;
    void onDisable() override;
};

}  // namespace Torvane
