/*
 * Drives a row of five tabs, each a button picture paired with a panel. Every button operation,
 * and the back operation too, goes through choose(), which sets all the pictures and panels again
 * from one tab index, so no record of the previously chosen tab is kept. Apart from that, the
 * component copies the saved paint-or-texture setting into bodyIndex on each frame.
 */
#include "garage/Customization_UI_Control.h"

#include "garage/ItemType.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace game {

DS_DEFINE_COMPONENT(Customization_UI_Control, ds::Component)

void Customization_UI_Control::describe(ds::TypeBuilder<Customization_UI_Control>& t) {
    t.field("goldSprite", &Customization_UI_Control::goldSprite)
        .field("blueSprite", &Customization_UI_Control::blueSprite)
        .field("paintButton", &Customization_UI_Control::paintButton)
        .field("rimsButton", &Customization_UI_Control::rimsButton)
        .field("textureButton", &Customization_UI_Control::textureButton)
        .field("spoilersButton", &Customization_UI_Control::spoilersButton)
        .field("lightsButton", &Customization_UI_Control::lightsButton)
        .field("paintsPanel", &Customization_UI_Control::paintsPanel)
        .field("rimsPanel", &Customization_UI_Control::rimsPanel)
        .field("texturesPanel", &Customization_UI_Control::texturesPanel)
        .field("spoilersPanel", &Customization_UI_Control::spoilersPanel)
        .field("lightsPanel", &Customization_UI_Control::lightsPanel)
        .field("bodyIndex", &Customization_UI_Control::bodyIndex)
        .operation("Button_SelectPaint", &Customization_UI_Control::Button_SelectPaint)
        .operation("Button_SelectRims", &Customization_UI_Control::Button_SelectRims)
        .operation("Button_SelectTextures", &Customization_UI_Control::Button_SelectTextures)
        .operation("Button_SelectSpoilers", &Customization_UI_Control::Button_SelectSpoilers)
        .operation("Button_SelectLights", &Customization_UI_Control::Button_SelectLights)
        .operation("Button_BackClicked", &Customization_UI_Control::Button_BackClicked);
}

// Tab numbers run from 0 to 4 in the order of the two arrays below. Any other number matches no
// entry, so everything turns gold and hides.
void Customization_UI_Control::choose(int tab) {
    // Both arrays must keep the same order, since entry i of one belongs to entry i of the other
    // and the Button_ methods pass these positions as plain numbers. For example, 2 means
    // textureButton here and texturesPanel below.
    ds::Ref<ds::Button>* buttons[] = {&paintButton, &rimsButton, &textureButton, &spoilersButton, &lightsButton};
    ds::Ref<ds::SceneObject>* panels[] = {&paintsPanel, &rimsPanel, &texturesPanel, &spoilersPanel, &lightsPanel};
    for (int i = 0; i < 5; ++i) {
        // A button that is not set, or that has no Image on its own object, is passed over; its
        // panel is still switched.
        if (ds::Button* button = buttons[i]->get()) {
            if (auto* image = button->getComponent<ds::Image>()) image->sprite = i == tab ? blueSprite : goldSprite;
        }
        if (ds::SceneObject* panel = panels[i]->get()) panel->setActive(i == tab);
    }
}

void Customization_UI_Control::Button_SelectPaint() { choose(0); }
void Customization_UI_Control::Button_SelectRims() { choose(1); }
void Customization_UI_Control::Button_SelectTextures() { choose(2); }
void Customization_UI_Control::Button_SelectSpoilers() { choose(3); }
void Customization_UI_Control::Button_SelectLights() { choose(4); }
// Uses -1 because the loop index never equals it, so every comparison in choose() fails.
void Customization_UI_Control::Button_BackClicked() { choose(-1); }

// Read afresh each frame, so a change made elsewhere to the stored value shows up here without a
// notification; 0 when nothing is stored.
void Customization_UI_Control::onFrame() { bodyIndex = ds::prefs(engine()).getInt(kMeshIdKey, 0); }

}  // namespace game
