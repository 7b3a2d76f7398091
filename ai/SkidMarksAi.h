#pragma once

#include "platform/core/Component.h"

namespace Torvane {

class AiCarContrtoller;
class SkidTrail;
class TyreSmoke;

/// One wheel's skid mark and smoke: both run while the car is grounded and slides sideways
/// faster than the controller's `SkidEnable`. Sits two levels below its wheel object.
class SkidMarksAi : public ds::Component {
    DS_COMPONENT(SkidMarksAi)
public:
    ds::Ref<SkidTrail> skidMark;
    ds::Ref<TyreSmoke> smoke;
    ds::Ref<AiCarContrtoller> carController;

    /// The trail lays marks when grounded and |sideways speed| > SkidEnable (m/s).
    static bool emits(bool grounded, float sidewaysSpeed, float SkidEnable);

    static void describe(ds::TypeBuilder<SkidMarksAi>& t);

protected:
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;
};

}  // namespace Torvane
