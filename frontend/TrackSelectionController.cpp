/*
 * Leads the player from a map to a track to the race, enabling the button for the next step only
 * once a pick is made. Picks go to the store at once and are also kept in the members, which
 * Button_OnPlayClicked checks before it loads a scene. Button_themeBack and
 * AfterMapSelectedNextButton reset the pictures and the button of a step but leave the stored keys
 * and the member indexes as they are.
 */
#include "frontend/TrackSelectionController.h"

#include "save/SavedKeys.h"
#include "platform/core/Engine.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace game {

namespace {

// Hides all images before showing one, so an earlier pick cannot stay visible beside the new one.
// An index outside the list, such as the -1 the reset methods pass, shows none.
void showOnly(std::vector<ds::Ref<ds::Image>>& images, std::int32_t shown) {
    for (auto& image : images) {
        if (ds::Image* i = image.get()) i->object().setActive(false);
    }
    if (shown >= 0 && static_cast<std::size_t>(shown) < images.size()) {
        if (ds::Image* i = images[static_cast<std::size_t>(shown)].get()) i->object().setActive(true);
    }
}

void setInteractable(ds::Ref<ds::Button>& button, bool interactable) {
    if (ds::Button* b = button.get()) b->interactable = interactable;
}

}  // namespace

DS_DEFINE_COMPONENT(TrackSelectionController, ds::Component)

void TrackSelectionController::describe(ds::TypeBuilder<TrackSelectionController>& t) {
    t.field("playButton", &TrackSelectionController::playButton)
        .field("themeNextButton", &TrackSelectionController::themeNextButton)
        .field("selectedMapIndex", &TrackSelectionController::selectedMapIndex)
        .field("selectedTrackIndex", &TrackSelectionController::selectedTrackIndex)
        .field("selectedMapImages", &TrackSelectionController::selectedMapImages)
        .field("selectedTrackImages", &TrackSelectionController::selectedTrackImages)
        .field("levelNames", &TrackSelectionController::levelNames)
        .operation("Button_OnMapSelect", &TrackSelectionController::Button_OnMapSelect)
        .operation("Button_themeBack", &TrackSelectionController::Button_themeBack)
        .operation("AfterMapSelectedNextButton", &TrackSelectionController::AfterMapSelectedNextButton)
        .operation("Button_OnTrackSelect", &TrackSelectionController::Button_OnTrackSelect)
        .operation("Button_OnPlayClicked", &TrackSelectionController::Button_OnPlayClicked);
}

// Rows are maps and columns are tracks: row 1, column 3 is OBSTACLES. The table is static and its
// views point at string literals, so the returned reference stays valid.
const std::array<std::array<std::string_view, 6>, 3>& TrackSelectionController::levelLabels() {
    static constexpr std::array<std::array<std::string_view, 6>, 3> kLabels = {{
        {"BEST TIME", "TIME TRIAL", "1 vs 1", "OBSTACLES", "DESTROY", "1 vs 2"},
        {"1 vs 2", "TIME TRIAL", "1 vs 2", "OBSTACLES", "DESTROY", "1 vs 3"},
        {"BEST TIME", "TIME TRIAL", "1 vs 3", "OBSTACLES", "DESTROY", "1 vs 3"},
    }};
    return kLabels;
}

void TrackSelectionController::Button_OnMapSelect(std::int32_t mapIndex) {
    // Level_Loader and Level_UI_Manager read this key every frame, so this write is how they learn
    // of the new map.
    ds::prefs(engine()).setInt(SavedKeys::kSelectedMap, mapIndex);
    selectedMapIndex = mapIndex;
    showOnly(selectedMapImages, mapIndex);
    setInteractable(themeNextButton, true);
    // Only maps 0 to 2 have a row of labels; for another number the names already on show stay.
    if (mapIndex >= 0 && mapIndex < 3) {
        const auto& labels = levelLabels()[static_cast<std::size_t>(mapIndex)];
        // Stops at the shorter of the two lists, so a scene with fewer than six name labels fills
        // those it has.
        for (std::size_t i = 0; i < labels.size() && i < levelNames.size(); ++i) {
            if (ds::Text* label = levelNames[i].get()) label->text = std::string(labels[i]);
        }
    }
}

void TrackSelectionController::Button_themeBack() {
    showOnly(selectedMapImages, -1);
    // The last map is still remembered, but with this button off the player has to pick a map
    // again to go on.
    setInteractable(themeNextButton, false);
}

void TrackSelectionController::AfterMapSelectedNextButton() {
    // The track step begins with no picture marked and play disabled, so a track picked earlier,
    // perhaps for another map, has to be picked again.
    showOnly(selectedTrackImages, -1);
    setInteractable(playButton, false);
}

void TrackSelectionController::Button_OnTrackSelect(std::int32_t trackIndex) {
    // Level_UI_Manager compares this key with its count, so picking the highest open track here
    // opens the next one on its following frame.
    ds::prefs(engine()).setInt(SavedKeys::kSelectedTrack, trackIndex);
    selectedTrackIndex = trackIndex;
    showOnly(selectedTrackImages, trackIndex);
    setInteractable(playButton, true);
}

void TrackSelectionController::Button_OnPlayClicked() {
    // The upper bound follows the size of kSceneOfMap, so a map number is accepted exactly when it
    // has a scene entry.
    const bool mapValid = selectedMapIndex >= 0 && selectedMapIndex < static_cast<std::int32_t>(kSceneOfMap.size());
    // Tracks run from 0 to 5, one for each label column. A failed check leaves the player on the
    // page with nothing loaded.
    const bool trackValid = selectedTrackIndex >= 0 && selectedTrackIndex <= 5;
    if (!mapValid || !trackValid) return;
    // The map alone decides the scene: tracks 0 and 5 of the same map load the same one.
    engine().loadScene(kSceneOfMap[static_cast<std::size_t>(selectedMapIndex)]);
}

}  // namespace game
