/*
 * Shows one settings tab at a time and keeps the motion blur choice. The three tab operations all
 * go through showTab, which sets every button and panel in one pass, so no earlier tab has to be
 * remembered. The blur choice is held in the field and the store together, and each frame sets the
 * on and off highlights from the field.
 */
#include "frontend/GameSettingsManager.h"

#include "save/SavedKeys.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace game {

DS_DEFINE_COMPONENT(GameSettingsManager, ds::Component)

void GameSettingsManager::describe(ds::TypeBuilder<GameSettingsManager>& t) {
    t.field("audioButton", &GameSettingsManager::audioButton)
        .field("controlButton", &GameSettingsManager::controlButton)
        .field("motionBlurButton", &GameSettingsManager::motionBlurButton)
        .field("audioPanel", &GameSettingsManager::audioPanel)
        .field("controlPanel", &GameSettingsManager::controlPanel)
        .field("motionPanel", &GameSettingsManager::motionPanel)
        .field("blueSprite", &GameSettingsManager::blueSprite)
        .field("goldSprite", &GameSettingsManager::goldSprite)
        .field("MB_Off_HighLight_GO", &GameSettingsManager::MB_Off_HighLight_GO)
        .field("MB_On_HighLight_GO", &GameSettingsManager::MB_On_HighLight_GO)
        .field("motionBlurID", &GameSettingsManager::motionBlurID)
        .operation("ButtonAudioSelected", &GameSettingsManager::ButtonAudioSelected)
        .operation("ButtonControlSelected", &GameSettingsManager::ButtonControlSelected)
        .operation("ButtonMotionSelected", &GameSettingsManager::ButtonMotionSelected)
        .operation("Change_selected_MotionBlur", &GameSettingsManager::Change_selected_MotionBlur);
}

void GameSettingsManager::onStart() {
    // Opens on the audio tab whichever panels the scene left active.
    ButtonAudioSelected();
    // The field's value serves as the default when nothing is stored; the next call writes the
    // result back.
    motionBlurID = ds::prefs(engine()).getInt(SavedKeys::kMotionBlur, motionBlurID);
    Change_selected_MotionBlur(motionBlurID);
}

void GameSettingsManager::onFrame() {
    // An id other than 0 or 1 leaves both highlights unchanged.
    if (motionBlurID != 0 && motionBlurID != 1) return;
    if (ds::SceneObject* off = MB_Off_HighLight_GO.get()) off->setActive(motionBlurID == 0);
    if (ds::SceneObject* on = MB_On_HighLight_GO.get()) on->setActive(motionBlurID == 1);
}

void GameSettingsManager::showTab(int tab) {
    // Both arrays share one order, which the tab numbers 0 to 2 below rely on; a new tab needs an
    // entry in each and a higher loop limit.
    ds::Ref<ds::Button>* buttons[] = {&audioButton, &controlButton, &motionBlurButton};
    ds::Ref<ds::SceneObject>* panels[] = {&audioPanel, &controlPanel, &motionPanel};
    for (int i = 0; i < 3; ++i) {
        if (ds::Button* button = buttons[i]->get()) {
            // With tab 1, the control button gets the gold sprite and the other two get blue.
            if (auto* image = button->getComponent<ds::Image>()) image->sprite = i == tab ? goldSprite : blueSprite;
        }
        if (ds::SceneObject* panel = panels[i]->get()) panel->setActive(i == tab);
    }
}

void GameSettingsManager::ButtonAudioSelected() { showTab(0); }
void GameSettingsManager::ButtonControlSelected() { showTab(1); }
void GameSettingsManager::ButtonMotionSelected() { showTab(2); }

// Changes no highlight itself; onFrame picks up the new id.
void GameSettingsManager::Change_selected_MotionBlur(std::int32_t id) {
    motionBlurID = id;
    ds::prefs(engine()).setInt(SavedKeys::kMotionBlur, id);
}

}  // namespace game
