#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace ds {
class Button;
}

namespace game {

/// The five tabs of the customisation menu (paint, rims, textures, spoilers, lights): the chosen
/// tab's picture turns blue and its panel shows, the others go gold and hide.
class Customization_UI_Control : public ds::Component {
    DS_COMPONENT(Customization_UI_Control)
public:
    std::string goldSprite;  ///< a tab that is not chosen
    std::string blueSprite;  ///< the chosen tab
    ds::Ref<ds::Button> paintButton;
    ds::Ref<ds::Button> rimsButton;
    ds::Ref<ds::Button> textureButton;
    ds::Ref<ds::Button> spoilersButton;
    ds::Ref<ds::Button> lightsButton;
    ds::Ref<ds::SceneObject> paintsPanel;
    ds::Ref<ds::SceneObject> rimsPanel;
    ds::Ref<ds::SceneObject> texturesPanel;
    ds::Ref<ds::SceneObject> spoilersPanel;
    ds::Ref<ds::SceneObject> lightsPanel;
    std::int32_t bodyIndex = 0;  ///< copy of "Mesh_ID", every frame

    void Button_SelectPaint();
    void Button_SelectRims();
    void Button_SelectTextures();
    void Button_SelectSpoilers();
    void Button_SelectLights();
    /// No tab chosen: every picture gold, every panel hidden.
    void Button_BackClicked();

    static void describe(ds::TypeBuilder<Customization_UI_Control>& t);

protected:
    void onFrame() override;

private:
    void choose(int tab);
};

}  // namespace game
