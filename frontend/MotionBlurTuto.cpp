/*
 * Shows the introduction panel until it has been confirmed, and applies the motion-blur choice to
 * the post-processing volume. Change_selected_MotionBlur sets only the number and its key; onFrame
 * carries the number over to the highlights and the profile. Button_OkClicked records the
 * confirmation and starts a routine that brings up the objective after a short wait.
 */
#include "frontend/MotionBlurTuto.h"

#include "save/SavedKeys.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/PostProcessVolume.h"
#include "race/GameManager.h"
#include "race/Track_Controller.h"

namespace game {

DS_DEFINE_COMPONENT(MotionBlurTuto, ds::Component)

void MotionBlurTuto::describe(ds::TypeBuilder<MotionBlurTuto>& t) {
    t.field("pVolume", &MotionBlurTuto::pVolume)
        .field("mb_On", &MotionBlurTuto::mb_On)
        .field("mb_Off", &MotionBlurTuto::mb_Off)
        .field("MB_Off_HighLight_GO", &MotionBlurTuto::MB_Off_HighLight_GO)
        .field("MB_On_HighLight_GO", &MotionBlurTuto::MB_On_HighLight_GO)
        .field("motionBlurID", &MotionBlurTuto::motionBlurID)
        .field("motionBlurGO", &MotionBlurTuto::motionBlurGO)
        .field("levelObj", &MotionBlurTuto::levelObj)
        .operation("Change_selected_MotionBlur", &MotionBlurTuto::Change_selected_MotionBlur)
        .operation("Button_OkClicked", &MotionBlurTuto::Button_OkClicked);
}

void MotionBlurTuto::onStart() {
    ds::PrefStore& store = ds::prefs(engine());
    if (ds::SceneObject* panel = motionBlurGO.get()) panel->setActive(store.getInt(SavedKeys::kMotionBlurPanel, 0) == 0);
    // Written back at once, so the key exists after the first race even if nothing is pressed.
    motionBlurID = store.getInt(SavedKeys::kMotionBlur, motionBlurID);
    // The member served as the default of the read above, so without a stored choice the value set
    // in the scene becomes the stored one.
    Change_selected_MotionBlur(motionBlurID);
}

void MotionBlurTuto::onFrame() {
    // Must come before the test for 1 below, or a number such as 2 would be applied as off.
    if (motionBlurID != 0 && motionBlurID != 1) return;
    const bool on = motionBlurID == 1;
    if (ds::SceneObject* off = MB_Off_HighLight_GO.get()) off->setActive(!on);
    if (ds::SceneObject* highlight = MB_On_HighLight_GO.get()) highlight->setActive(on);
    // Assigned again every frame, so a profile changed elsewhere is brought back to the choice.
    if (ds::PostProcessVolume* volume = pVolume.get()) volume->profile = on ? mb_On : mb_Off;
}

void MotionBlurTuto::Change_selected_MotionBlur(std::int32_t id) {
    motionBlurID = id;
    ds::prefs(engine()).setInt(SavedKeys::kMotionBlur, id);
}

void MotionBlurTuto::Button_OkClicked() {
    // Recorded before the wait, so the confirmation holds even if the scene is left before the
    // routine ends.
    ds::prefs(engine()).setInt(SavedKeys::kMotionBlurPanel, 1);
    startRoutine(DelayToShowLevelObjective());
}

ds::Routine MotionBlurTuto::DelayToShowLevelObjective() {
    co_await ds::WaitSeconds{0.3};
    // Resolved after the wait, so no raw pointer is held while the routine is suspended.
    if (ds::SceneObject* shown = levelObj.get()) shown->setActive(true);
    // Always the first track object's pop-up, whichever track is raced: the pop-ups share one
    // panel and each one's close button starts the countdown.
    const GameManager* manager = GameManager::instance.get(engine());
    // front() on an empty vector is undefined behaviour, so the list is tested first. Without a
    // manager or tracks, levelObj is the only thing shown.
    if (manager == nullptr || manager->track_Controller.empty()) co_return;
    if (const Track_Controller* first = manager->track_Controller.front().get()) {
        if (ds::SceneObject* popUp = first->levelPopUpObjective.get()) popUp->setActive(true);
    }
}

}  // namespace game
