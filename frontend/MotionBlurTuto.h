#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/render/PostProcessProfile.h"

namespace ds {
class PostProcessVolume;
}

namespace game {

/// The first-race introduction panel: offers the motion-blur choice once ("MOTION_BLUR", 0 off,
/// 1 on) and, when confirmed, records it ("MB_PANEL" = 1) and lets the objective pop-up through.
/// Keeps the race camera's post-processing profile in line with the choice every frame.
class MotionBlurTuto : public ds::Component {
    DS_COMPONENT(MotionBlurTuto)
public:
    ds::Ref<ds::PostProcessVolume> pVolume;
    ds::PostProcessProfileRef mb_On;
    ds::PostProcessProfileRef mb_Off;
    ds::Ref<ds::SceneObject> MB_Off_HighLight_GO;
    ds::Ref<ds::SceneObject> MB_On_HighLight_GO;
    std::int32_t motionBlurID = 0;  ///< 0 off, 1 on
    ds::Ref<ds::SceneObject> motionBlurGO;
    ds::Ref<ds::SceneObject> levelObj;

    /// Stores the choice as given (values other than 0 and 1 leave highlights and profile alone).
    void Change_selected_MotionBlur(std::int32_t id);
    /// Records the confirmation; 0.3 s later shows `levelObj` and track object 0's pop-up.
    void Button_OkClicked();

    static void describe(ds::TypeBuilder<MotionBlurTuto>& t);

protected:
    void onStart() override;
    void onFrame() override;

private:
    ds::Routine DelayToShowLevelObjective();
};

}  // namespace game
