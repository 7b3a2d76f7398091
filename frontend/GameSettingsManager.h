#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace ds {
class Button;
}

namespace game {

/// The settings page: three tabs (audio, controls, motion blur) and the motion-blur choice,
/// stored in "MOTION_BLUR" (0 off, 1 on).
class GameSettingsManager : public ds::Component {
    DS_COMPONENT(GameSettingsManager)
public:
    ds::Ref<ds::Button> audioButton;
    ds::Ref<ds::Button> controlButton;
    ds::Ref<ds::Button> motionBlurButton;
    ds::Ref<ds::SceneObject> audioPanel;
    ds::Ref<ds::SceneObject> controlPanel;
    ds::Ref<ds::SceneObject> motionPanel;
    std::string blueSprite;  ///< tabs other than the current one
    std::string goldSprite;  ///< the current tab
    ds::Ref<ds::SceneObject> MB_Off_HighLight_GO;
    ds::Ref<ds::SceneObject> MB_On_HighLight_GO;
    std::int32_t motionBlurID = 0;

    void ButtonAudioSelected();
    void ButtonControlSelected();
    void ButtonMotionSelected();
    /// Stores the choice as given (other values than 0 and 1 leave the highlights alone).
    void Change_selected_MotionBlur(std::int32_t id);

    static void describe(ds::TypeBuilder<GameSettingsManager>& t);

protected:
    void onStart() override;
    void onFrame() override;

private:
    void showTab(int tab);
};

}  // namespace game
