#include "scenes/RaceSceneParts.h"

#include <array>
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/Scene.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonShortcut.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiNavigation.h"
#include "frontend/MotionBlurTuto.h"
#include "race/GameManager.h"
#include "scenes/MenuParts.h"
#include "scenes/SceneStyle.h"
#include "scenes/UiKit.h"
#include "track/InGameAudioManager.h"

namespace scenes::detail {

namespace {

/// The objective pop-up texts of each track slot, by map (the menu's labels).
constexpr std::array<std::array<const char*, 6>, 3> kLevelLabels = {{
    {"BEST TIME", "TIME TRIAL", "1 vs 1", "OBSTACLES", "DESTROY", "1 vs 2"},
    {"1 vs 2", "TIME TRIAL", "1 vs 2", "OBSTACLES", "DESTROY", "1 vs 3"},
    {"BEST TIME", "TIME TRIAL", "1 vs 3", "OBSTACLES", "DESTROY", "1 vs 3"},
}};

}  // namespace

std::array<ds::SceneObject*, 6> buildRaceScreens(ds::Scene& scene, std::size_t map, ds::SceneObject& canvas,
                                                 game::GameManager& manager, const ClickSound& clickSound,
                                                 ds::AudioSource& countdownSource,
                                                 game::InGameAudioManager& countdownSound,
                                                 ds::PostProcessVolume& volume, const BlurProfiles& blur,
                                                 ds::SceneObject& hud, ds::SceneObject& controls,
                                                 ds::Button& pauseButton) {
    // The objective pop-ups share one panel; each track shows its own.
    ds::SceneObject& popUpPanel = UiKit::panel(canvas, "PopUpPanel", {640.0f, 360.0f}, {760.0f, 420.0f}, kPanelColor);
    UiKit::portrait(popUpPanel, {360.0f, 640.0f}, {760.0f, 420.0f}, 0.88f);
    std::array<ds::SceneObject*, 6> popUps{};
    for (std::size_t t = 0; t < popUps.size(); ++t) {
        ds::SceneObject& popUp = group(popUpPanel, "PopUp" + std::to_string(t), {380.0f, 210.0f}, {760.0f, 420.0f});
        UiKit::label(popUp, "Title", kLevelLabels[map][t], {380.0f, 330.0f}, {700.0f, 60.0f}, 40);
        ds::Button& close = clickSound(UiKit::button(popUp, "CloseButton", "GO", {380.0f, 80.0f}));
        close.onClick.bind(manager, &game::GameManager::Button_PopUpClose);
        close.onClick.addListener([source = ds::Ref<ds::AudioSource>(countdownSource)] {
            if (ds::AudioSource* heard = source.get()) heard->mute = false;
        });
        close.onClick.bind(countdownSound, &game::InGameAudioManager::PlayCountDownAudio);
        // The pop-up makes way for the countdown.
        close.onClick.addListener([panel = ds::Ref<ds::SceneObject>(popUpPanel)] {
            if (ds::SceneObject* shown = panel.get()) shown->setActive(false);
        });
        popUp.setActive(false);
        popUps[t] = &popUp;
    }

    // The first race's motion-blur introduction, over the pop-ups. Confirming it brings back the
    // pop-up panel that the race manager hid at start.
    {
        ds::SceneObject& tutorialObject = scene.createObject("MotionBlurTuto");
        auto& tutorial = tutorialObject.addComponent<game::MotionBlurTuto>();
        tutorial.pVolume = volume;
        tutorial.mb_On = blur.on;
        tutorial.mb_Off = blur.off;
        tutorial.motionBlurID = 1;
        tutorial.levelObj = popUpPanel;
        ds::SceneObject& intro = UiKit::panel(canvas, "MotionBlurPanel", {640.0f, 360.0f}, {760.0f, 420.0f}, kPanelColor);
        UiKit::portrait(intro, {360.0f, 640.0f}, {760.0f, 420.0f}, 0.88f);
        tutorial.motionBlurGO = intro;
        UiKit::label(intro, "Title", "MOTION BLUR", {380.0f, 360.0f}, {700.0f, 60.0f}, 40);
        UiKit::label(intro, "Hint", "You can change this later in the settings", {380.0f, 300.0f}, {700.0f, 40.0f}, 24);
        ds::Button& off = clickSound(UiKit::button(intro, "MotionBlurOff", "OFF", {220.0f, 200.0f}, {260.0f, 120.0f}));
        off.onClick.bind(tutorial, &game::MotionBlurTuto::Change_selected_MotionBlur, 0);
        ds::Button& on = clickSound(UiKit::button(intro, "MotionBlurOn", "ON", {540.0f, 200.0f}, {260.0f, 120.0f}));
        on.onClick.bind(tutorial, &game::MotionBlurTuto::Change_selected_MotionBlur, 1);
        tutorial.MB_Off_HighLight_GO =
            UiKit::image(off.object(), "MB_Off_HighLight_GO", MenuSprites::kHighlight, {130.0f, 60.0f}, {270.0f, 130.0f}, kHighlightColor).object();
        tutorial.MB_On_HighLight_GO =
            UiKit::image(on.object(), "MB_On_HighLight_GO", MenuSprites::kHighlight, {130.0f, 60.0f}, {270.0f, 130.0f}, kHighlightColor).object();
        ds::Button& ok = clickSound(UiKit::button(intro, "Button_OkClicked", "OK", {380.0f, 70.0f}));
        ok.onClick.bind(tutorial, &game::MotionBlurTuto::Button_OkClicked);
        // The panel makes way for the objective pop-up.
        ok.onClick.addListener([panel = ds::Ref<ds::SceneObject>(intro)] {
            if (ds::SceneObject* shown = panel.get()) shown->setActive(false);
        });
    }

    // End screens and the pause screen.
    const auto endScreen = [&](const char* name, const char* title) -> ds::SceneObject& {
        ds::SceneObject& screen = UiKit::panel(canvas, name, {640.0f, 360.0f}, {1000.0f, 600.0f}, kPanelColor);
        // Low on a wide screen, clear of the wallet the rows pay into.
        screen.getComponent<ds::RectTransform>()->anchoredPosition.y -= 48.0f;
        UiKit::portrait(screen, {360.0f, 640.0f}, {1000.0f, 600.0f}, 0.71f);
        UiKit::label(screen, "Title", title, {500.0f, 550.0f}, {800.0f, 60.0f}, 44);
        clickSound(UiKit::button(screen, "RestartButton", "RESTART", {250.0f, 60.0f}))
            .onClick.bind(manager, &game::GameManager::Button_RestartGame);
        // Back leaves a finished race the way the menus are left: home.
        clickSound(UiKit::backKey(UiKit::button(screen, "HomeButton", "HOME", {500.0f, 60.0f})))
            .onClick.bind(manager, &game::GameManager::Button_GoToHome);
        return screen;
    };
    ds::SceneObject& complete = endScreen("LevelComplete", "LEVEL COMPLETE");
    manager.levelObjectiveHolder = rowHolder(complete);
    ds::Button& next = clickSound(UiKit::button(complete, "NextButton", "NEXT", {750.0f, 60.0f}));
    next.onClick.bind(manager, &game::GameManager::Button_NextLevel);
    next.object().addComponent<ds::FocusStart>();  // confirming on a won race goes on to the next track
    manager.nextButtonLC = next.object();
    manager.showLevelCompleteGO = complete;
    complete.setActive(false);
    ds::SceneObject& failed = endScreen("LevelFailed", "LEVEL FAILED");
    manager.levelFailObjectiveHolder = rowHolder(failed);
    manager.showLevelFailedGO = failed;
    failed.setActive(false);
    ds::SceneObject& pause = UiKit::panel(canvas, "PauseScreen", {640.0f, 360.0f}, {600.0f, 440.0f}, kPanelColor);
    // A thumb's height apart on any screen.
    ds::Button& resume = clickSound(UiKit::button(pause, "ResumeButton", "RESUME", {300.0f, 345.0f}));
    resume.onClick.bind(manager, &game::GameManager::Button_Resume_Game);
    clickSound(UiKit::button(pause, "RestartButton", "RESTART", {300.0f, 220.0f}))
        .onClick.bind(manager, &game::GameManager::Button_RestartGame);
    clickSound(UiKit::button(pause, "HomeButton", "HOME", {300.0f, 95.0f}))
        .onClick.bind(manager, &game::GameManager::Button_GoToHome);
    pause.setActive(false);
    // The pause screen is modal, as the end screens are: the race screen and the driving controls
    // go while it shows (else the gauge and the minimap would show through it and past its edge
    // on a tall screen); resume brings them back.
    {
        const ds::Ref<ds::SceneObject> screenRef(pause), controlsRef(controls), hudRef(hud);
        pauseButton.onClick.addListener([screenRef, controlsRef, hudRef] {
            if (ds::SceneObject* s = screenRef.get()) s->setActive(true);
            if (ds::SceneObject* p = controlsRef.get()) p->setActive(false);
            if (ds::SceneObject* h = hudRef.get()) h->setActive(false);
        });
        resume.onClick.addListener([screenRef, controlsRef, hudRef] {
            if (ds::SceneObject* s = screenRef.get()) s->setActive(false);
            if (ds::SceneObject* h = hudRef.get()) h->setActive(true);
            if (ds::SceneObject* p = controlsRef.get()) p->setActive(true);
        });
        auto& resumeKeys = resume.object().addComponent<ds::ButtonShortcut>();
        resumeKeys.action = ds::InputAction::Pause;
        resumeKeys.back = true;
    }
    return popUps;
}

}  // namespace scenes::detail
