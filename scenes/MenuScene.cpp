/*
 * Builds the whole menu scene in one pass and wires its controls to the frontend, garage and
 * service components. buildMenuScene fills a MenuContext step by step and passes it to the
 * helpers, so a helper can use only the pointers set before it runs: the utility and the sounds
 * first, then the canvas with its pages, then the wallet. The helpers create widgets and hand
 * references to the components that drive them, while clicks travel the other way through
 * listeners. Pages change by showing and hiding objects through MainUtility. They are built
 * active, and those that open later are hidden once their contents exist.
 */
#include <string>
#include <vector>

#include "frontend/AudioManager.h"
#include "frontend/CarControlSelection.h"
#include "frontend/DailyRewardPayout.h"
#include "frontend/Daily_Reward.h"
#include "frontend/GameSettingsManager.h"
#include "frontend/Level_Loader.h"
#include "frontend/Level_Selection.h"
#include "frontend/Level_UI_Manager.h"
#include "frontend/MenuManager.h"
#include "frontend/New_Level_Unlock.h"
#include "frontend/SoundManager.h"
#include "frontend/TrackSelectionController.h"
#include "frontend/Track_ID.h"
#include "garage/CoinsManager.h"
#include "garage/MainUtility.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Scene.h"
#include "platform/sdk/UrlOpener.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "scenes/GameSounds.h"
#include "scenes/MenuParts.h"
#include "scenes/SceneBuilders.h"
#include "scenes/SceneStyle.h"
#include "scenes/UiKit.h"
#include "scenes/TrackPreviews.h"
#include "platform/ui/UiPolyline.h"
#include "platform/ui/RectTransform.h"
#include "services/CheckInternet.h"
#include "services/FBCloud.h"
#include "services/Firebase_RemoteConfig.h"

namespace scenes {

namespace {

// Counts the entries of mapCaptions in addRaceChoice as well, which the loop indexes without a
// check, so raise both together.
constexpr int kMapButtons = 4;
// The same number as MapSettings::kTrackCount, but a separate constant, so the two must be changed
// together. The first row of levelLabels() must hold at least this many names.
constexpr int kTrackButtons = 6;
constexpr int kLevelIcons = 10;  // positions map + level (+ 1) reach 9
// A bare host name with no scheme or path; buildMenuScene copies it into the URL opener's list of
// allowed hosts.
constexpr std::string_view kStorePageHost = "apps.dunestrike.example";

// Must run before any helper that calls MenuBindings::sound, since they all dereference the
// pointer set on the last line here. The sound slider and its bar are not known yet; addSettings
// fills them in.
void addSounds(MenuContext& context) {
    ds::SceneObject& object = context.scene->createObject("SoundManager");
    // The source serves clicks, so it must not start by itself when the scene does.
    object.addComponent<ds::AudioSource>().playOnAwake = false;
    auto& sound = object.addComponent<game::SoundManager>();
    ds::Scene& scene = *context.scene;
    sound.normalUIClip = GameSounds::clip(scene.engine(), GameSounds::kClick);
    sound.selectedUIClip = GameSounds::clip(scene.engine(), GameSounds::kSelect);
    sound.customizeUIClip = GameSounds::clip(scene.engine(), GameSounds::kCustomize);
    sound.buyUIClip = GameSounds::clip(scene.engine(), GameSounds::kBuy);
    sound.carChangeArrowClip = GameSounds::clip(scene.engine(), GameSounds::kCarChange);
    context.sound = &sound;
}

// Called from addSettings, because the slider and the bar it needs are made there. The music gets
// a scene object of its own, not one under the settings page, so hiding that page does not switch
// it off.
void addMusic(ds::Scene& scene, ds::Slider& slider, ds::Image& fill) {
    ds::SceneObject& object = scene.createObject("MenuMusic");
    auto& source = object.addComponent<ds::AudioSource>();
    // No clip is put on the source here; the manager gets the candidates instead, so there is
    // nothing for the source to start with.
    source.playOnAwake = false;
    source.loop = true;
    auto& music = object.addComponent<game::AudioManager>();
    music.randomMenuMusics = {GameSounds::clip(scene.engine(), GameSounds::kMenuMusic0),
                              GameSounds::clip(scene.engine(), GameSounds::kMenuMusic1)};
    music.musicSlider = slider;
    music.yellowImageMusic = fill;
    // The listener holds a Ref and tests it, so moving the slider after the manager is gone does
    // nothing. The value the slider sends is dropped: SetMusicValue takes no argument, and the
    // manager has the slider itself.
    slider.onValueChanged.addListener([ref = ds::Ref<game::AudioManager>(music)](float) {
        if (ref) ref->SetMusicValue();
    });
}

/// The map panel (four maps, each with lock, open sign and highlight) and the track panel.
void addRaceChoice(MenuContext& context) {
    // Uses every pointer of the context except the wallet, so it has to follow the creation of the
    // main page, the car arrows and the map panel.
    ds::Scene& scene = *context.scene;
    game::MainUtility& utility = *context.utility;
    // All the choosing logic sits on one object outside the canvas, so hiding the map or track
    // panel leaves these components active.
    ds::SceneObject& selectionObject = scene.createObject("TrackSelection");
    auto& loader = selectionObject.addComponent<game::Level_Loader>();
    auto& choice = selectionObject.addComponent<game::TrackSelectionController>();
    auto& locks = selectionObject.addComponent<game::Level_Selection>();
    locks.level_Loader = loader;
    auto& counter = selectionObject.addComponent<game::Level_UI_Manager>();
    counter.unlockedLevelIcon = MenuSprites::kUnlocked;
    counter.lockedLevelIcon = MenuSprites::kLock;

    ds::SceneObject& maps = *context.mapPanel;
    // Two layouts run through the menu. The first position and size suit a 1280 x 720 page
    // measured from its lower left corner, and the portrait call gives the centre and size for an
    // upright page 720 wide.
    UiKit::portrait(UiKit::label(maps, "MapTitle", "CHOOSE A MAP", {640.0f, 620.0f}, {600.0f, 60.0f}, 40).object(),
                    {360.0f, 1050.0f}, {600.0f, 60.0f});
    const char* mapCaptions[] = {"FOREST", "DESERT", "SNOW", "MORE SOON"};
    // The highlight, lock and open-sign lists are filled once per pass, so entry m of each belongs
    // to map m, the same number the click sends. Skipping a map in one list would shift the rest
    // of it.
    for (int m = 0; m < kMapButtons; ++m) {
        const std::string n = std::to_string(m);
        const auto column = static_cast<float>(m);
        // Centres lie 293 apart: map 3 sits at 200 + 293 * 3 = 1079 and ends at 1199, inside the
        // 1280-wide page. Upright, m % 2 is the column and m / 2 the row, which puts the same map
        // at x 520, y 570.
        ds::Button& map = UiKit::button(maps, "Map" + n, mapCaptions[m], {200.0f + 293.0f * column, 380.0f},
                                        {240.0f, 160.0f});
        // Two by two on an upright screen.
        UiKit::portrait(map.object(), {200.0f + 320.0f * static_cast<float>(m % 2), 800.0f - 230.0f * static_cast<float>(m / 2)},
                        {240.0f, 160.0f});
        map.onClick.bind(choice, &game::TrackSelectionController::Button_OnMapSelect, m);
        MenuBindings::sound(map, *context.sound, 1);
        // Each map's card in the map's own colours, its name low and its lock above it.
        map.getComponent<ds::Image>()->color = MapColours::plate(scene.engine(), m);
        // Anchored to the card's bottom edge and stretched across it: 240 - 16 leaves a caption
        // 224 wide, covering heights 16 to 60. The lock, 56 tall and centred at 108, starts at 80,
        // so the two do not meet. A button without a "Text" child keeps its plain layout.
        if (auto* caption = map.object().find("Text")) {
            auto* rect = caption->getComponent<ds::RectTransform>();
            rect->anchorMin = {0.0f, 0.0f};
            rect->anchorMax = {1.0f, 0.0f};
            rect->pivot = {0.5f, 0.0f};
            rect->anchoredPosition = {0.0f, 16.0f};
            rect->sizeDelta = {-16.0f, 44.0f};
            caption->getComponent<ds::Text>()->fontSize = 30;
        }
        // Ten units larger than the card each way and centred on it, so a rim of 5 shows on every
        // side.
        ds::Image& highlight = UiKit::image(map.object(), "MapHighlight" + n, MenuSprites::kHighlight, {120.0f, 80.0f},
                                            {250.0f, 170.0f}, kHighlightColor);
        // Nothing is chosen until the player picks a map.
        highlight.object().setActive(false);
        choice.selectedMapImages.emplace_back(highlight);
        // The lock and the open sign share one centre, so only one of the pair should be visible
        // at a time; Level_Selection receives both lists.
        locks.mapLockImages.emplace_back(
            UiKit::image(map.object(), "MapLock" + n, MenuSprites::kLock, {120.0f, 108.0f}, {56.0f, 56.0f}).object());
        locks.mapUnlockedImages.emplace_back(
            UiKit::image(map.object(), "MapUnlocked" + n, MenuSprites::kUnlocked, {120.0f, 108.0f}, {44.0f, 44.0f}).object());
    }
    ds::Button& mapBack = UiKit::backKey(UiKit::button(maps, "Button_themeBack", "BACK", {200.0f, 120.0f}));
    UiKit::portrait(mapBack.object(), {190.0f, 150.0f}, {240.0f, 72.0f});
    mapBack.onClick.bind(choice, &game::TrackSelectionController::Button_themeBack);
    MenuBindings::hide(mapBack, utility, maps);
    // The main page and the car arrows are separate panels on the canvas, so each has to be
    // brought back by its own listener.
    MenuBindings::show(mapBack, utility, *context.mainMenu);
    MenuBindings::show(mapBack, utility, *context.selectButtons);
    ds::Button& mapNext = UiKit::button(maps, "themeNextButton", "NEXT", {1080.0f, 120.0f});
    UiKit::portrait(mapNext.object(), {530.0f, 150.0f}, {240.0f, 72.0f});
    // Starts disabled because no map is chosen yet. Nothing in this function enables it again;
    // that is why the controller is given the button.
    mapNext.interactable = false;
    choice.themeNextButton = mapNext;

    ds::SceneObject& tracks = UiKit::panel(*context.canvas, "trackPanel", {640.0f, 360.0f}, {1280.0f, 720.0f},
                                           {0.0f, 0.0f, 0.0f, 0.0f});
    tracks.getComponent<ds::Image>()->color = kPanelColor;
    UiKit::portrait(UiKit::label(tracks, "TrackTitle", "CHOOSE A TRACK", {640.0f, 620.0f}, {600.0f, 60.0f}, 40).object(),
                    {360.0f, 1050.0f}, {600.0f, 60.0f});
    ds::SceneObject& trackButtons = UiKit::panel(tracks, "panel", {640.0f, 380.0f}, {1100.0f, 320.0f}, {0.0f, 0.0f, 0.0f, 0.0f});
    UiKit::portrait(trackButtons, {360.0f, 680.0f}, {690.0f, 520.0f});
    counter.panel = trackButtons;
    // Gets the page's image here and, in the loop below, one outline and one card per track, both
    // in track order.
    auto& previews = tracks.addComponent<TrackPreviews>();
    previews.page = *tracks.getComponent<ds::Image>();
    // Row 0 supplies only the names shown at first. The labels themselves go into
    // choice.levelNames, so the controller can change the text later.
    const auto& labels = game::TrackSelectionController::levelLabels()[0];
    for (int t = 0; t < kTrackButtons; ++t) {
        const std::string n = std::to_string(t);
        // Track 5 is centred at 110 + 176 * 5 = 990 and ends at 1070 in the 1100-wide panel.
        // Upright, t % 3 and t / 3 put it in column 2 of row 1, at x 575, y 140.
        ds::Button& track = UiKit::button(trackButtons, "Track" + n, "", {110.0f + 176.0f * static_cast<float>(t), 160.0f},
                                          {160.0f, 200.0f});
        // Three by two on an upright screen.
        UiKit::portrait(track.object(), {115.0f + 230.0f * static_cast<float>(t % 3), 390.0f - 250.0f * static_cast<float>(t / 3)},
                        {160.0f, 200.0f});
        // One click tells both the controller and the lock component, and both count tracks from
        // 0.
        track.onClick.bind(choice, &game::TrackSelectionController::Button_OnTrackSelect, t);
        track.onClick.bind(locks, &game::Level_Selection::SelectLevel, t);
        MenuBindings::sound(track, *context.sound, 1);
        // Made before the name, the course outline and the lock, so that those are drawn over it.
        ds::Image& trackHighlight = UiKit::image(track.object(), "TrackHighlight" + n, MenuSprites::kHighlight,
                                                 {80.0f, 100.0f}, {170.0f, 210.0f}, kHighlightColor);
        trackHighlight.object().setActive(false);
        choice.selectedTrackImages.emplace_back(trackHighlight);
        choice.levelNames.emplace_back(
            UiKit::label(track.object(), "LevelName" + n, std::string(labels[static_cast<std::size_t>(t)]), {80.0f, 40.0f},
                         {150.0f, 40.0f}, 20));
        // The course drawn from above, the lock (while locked) over it.
        ds::SceneObject& preview = UiKit::group(track.object(), "TrackPreview" + n, {80.0f, 108.0f}, {120.0f, 92.0f});
        auto& outline = preview.addComponent<ds::UiPolyline>();
        outline.color = {0.92f, 0.92f, 0.96f, 0.9f};
        outline.width = 5.0f;
        previews.lines.emplace_back(outline);
        previews.cards.emplace_back(*track.getComponent<ds::Image>());
        ds::Image& lock = UiKit::image(track.object(), "TrackLock" + n, MenuSprites::kLock, {80.0f, 110.0f}, {46.0f, 46.0f});
        locks.lockImages.emplace_back(lock.object());
        locks.unlockedImages.emplace_back(
            UiKit::image(track.object(), "TrackUnlocked" + n, MenuSprites::kUnlocked, {140.0f, 180.0f}, {26.0f, 26.0f}).object());
        UiKit::label(track.object(), "TrackNumber" + n, "TRACK " + std::to_string(t + 1), {80.0f, 170.0f}, {150.0f, 30.0f}, 18);
        auto& id = track.object().addComponent<game::Track_ID>();
        // Counted from 1, unlike the click arguments and the lists above: the sixth button sends 5
        // but carries ID 6. Its lock picture is also in locks.lockImages, so two components refer
        // to the same image.
        id.level_ID = t + 1;
        id.lockImage = lock;
    }
    // The track buttons' locks come from the unlock keys (Level_Selection); the one-number counter
    // only marks its pictures, so it must not also switch the same buttons.
    counter.panel.reset();
    ds::Button& play = UiKit::button(tracks, "playButton", "PLAY", {1080.0f, 120.0f});
    UiKit::portrait(play.object(), {530.0f, 150.0f}, {240.0f, 72.0f});
    // Disabled until a track is chosen, in the same way as the NEXT key of the map panel.
    play.interactable = false;
    play.onClick.bind(choice, &game::TrackSelectionController::Button_OnPlayClicked);
    MenuBindings::sound(play, *context.sound, 1);
    choice.playButton = play;
    ds::Button& trackBack = UiKit::backKey(UiKit::button(tracks, "Button_TrackBack", "BACK", {200.0f, 120.0f}));
    UiKit::portrait(trackBack.object(), {190.0f, 150.0f}, {240.0f, 72.0f});
    MenuBindings::hide(trackBack, utility, tracks);
    MenuBindings::show(trackBack, utility, maps);
    // This key brings the map panel back, so the map locks are refreshed here just as they are on
    // the race button.
    trackBack.onClick.bind(locks, &game::Level_Selection::UpdateMap_Locks);

    // Wired here and not where the button is made, because the click needs the track panel, which
    // did not exist then. The controller is told first, then the panels swap, and the track locks
    // are refreshed last.
    mapNext.onClick.bind(choice, &game::TrackSelectionController::AfterMapSelectedNextButton);
    MenuBindings::hide(mapNext, utility, maps);
    MenuBindings::show(mapNext, utility, tracks);
    mapNext.onClick.bind(locks, &game::Level_Selection::UpdateLevelLocks);
    MenuBindings::sound(mapNext, *context.sound, 0);
    // The race button opens the map panel: its locks are refreshed as it shows.
    if (ds::SceneObject* race = context.mainMenu->find("raceButton")) {
        race->getComponent<ds::Button>()->onClick.bind(locks, &game::Level_Selection::UpdateMap_Locks);
    }
    // The track panel is hidden by its own builder; the map panel stays active until the end of
    // buildMenuScene.
    tracks.setActive(false);
}

// Builds one page with three tabs over three panels that share the same place. None of the panels
// is hidden here: GameSettingsManager is given the tabs and the panels to switch between them. The
// menu music is started from here too, since its slider is on this page.
void addSettings(MenuContext& context) {
    ds::Scene& scene = *context.scene;
    ds::SceneObject& page = UiKit::panel(*context.canvas, "settingsPage", {640.0f, 360.0f}, {800.0f, 520.0f}, kPanelColor);
    // The page keeps its size and is scaled instead: 800 * 0.86 = 688, which fits the 720-wide
    // upright screen.
    UiKit::portrait(page, {360.0f, 640.0f}, {800.0f, 520.0f}, 0.86f);
    // Kept off the page itself, so the settings components stay active while the page is hidden.
    ds::SceneObject& settingsObject = scene.createObject("Settings");
    auto& settings = settingsObject.addComponent<game::GameSettingsManager>();
    auto& steering = settingsObject.addComponent<game::CarControlSelection>();
    settings.goldSprite = MenuSprites::kGoldTab;
    settings.blueSprite = MenuSprites::kBlueTab;

    ds::Button& audioTab = UiKit::button(page, "audioButton", "AUDIO", {160.0f, 460.0f}, {200.0f, 60.0f});
    ds::Button& controlTab = UiKit::button(page, "controlButton", "CONTROLS", {400.0f, 460.0f}, {200.0f, 60.0f});
    ds::Button& blurTab = UiKit::button(page, "motionBlurButton", "MOTION BLUR", {640.0f, 460.0f}, {200.0f, 60.0f});
    audioTab.onClick.bind(settings, &game::GameSettingsManager::ButtonAudioSelected);
    controlTab.onClick.bind(settings, &game::GameSettingsManager::ButtonControlSelected);
    blurTab.onClick.bind(settings, &game::GameSettingsManager::ButtonMotionSelected);
    settings.audioButton = audioTab;
    settings.controlButton = controlTab;
    settings.motionBlurButton = blurTab;

    const ds::Color clear{0.0f, 0.0f, 0.0f, 0.0f};
    ds::SceneObject& audio = UiKit::panel(page, "audioPanel", {400.0f, 240.0f}, {760.0f, 340.0f}, clear);
    UiKit::label(audio, "SoundCaption", "SOUND", {120.0f, 255.0f}, {200.0f, 40.0f}, 26);  // not a saved key
    ds::Slider& soundSlider = UiKit::slider(audio, "soundSlider", {440.0f, 255.0f});
    ds::Image& soundFill = UiKit::image(audio, "yellowImageSound", "", {440.0f, 215.0f}, {400.0f, 12.0f}, kHighlightColor);
    // A filled image draws only a share of its width, which turns it into a level bar: a fill of
    // 0.5 shows 200 of its 400 units.
    soundFill.imageType = ds::ImageType::Filled;
    soundFill.fillMethod = ds::FillMethod::Horizontal;
    UiKit::label(audio, "MusicCaption", "MUSIC", {120.0f, 115.0f}, {200.0f, 40.0f}, 26);  // not a saved key
    ds::Slider& musicSlider = UiKit::slider(audio, "musicSlider", {440.0f, 115.0f});
    ds::Image& musicFill = UiKit::image(audio, "yellowImageMusic", "", {440.0f, 75.0f}, {400.0f, 12.0f}, kHighlightColor);
    musicFill.imageType = ds::ImageType::Filled;
    musicFill.fillMethod = ds::FillMethod::Horizontal;
    game::SoundManager& sound = *context.sound;
    sound.soundSlider = soundSlider;
    sound.yellowImageSound = soundFill;
    soundSlider.onValueChanged.addListener([ref = ds::Ref<game::SoundManager>(sound)](float) {
        if (ref) ref->SetSoundValue();
    });
    addMusic(scene, musicSlider, musicFill);

    ds::SceneObject& control = UiKit::panel(page, "controlPanel", {400.0f, 240.0f}, {760.0f, 340.0f}, clear);
    ds::Button& buttons = UiKit::button(control, "ButtonsControl", "BUTTONS", {220.0f, 170.0f}, {260.0f, 120.0f});
    // The argument is the choice itself, 0 for the buttons and 1 for the wheel, and each highlight
    // below sits on the button that sends its number.
    buttons.onClick.bind(steering, &game::CarControlSelection::Change_selected_Control, 0);
    ds::Button& wheel = UiKit::button(control, "WheelControl", "STEERING WHEEL", {540.0f, 170.0f}, {260.0f, 120.0f});
    wheel.onClick.bind(steering, &game::CarControlSelection::Change_selected_Control, 1);
    steering.LR_HighLight_GO =
        UiKit::image(buttons.object(), "LR_HighLight_GO", MenuSprites::kHighlight, {130.0f, 60.0f}, {270.0f, 130.0f}, kHighlightColor).object();
    steering.wheel_HighLight_GO =
        UiKit::image(wheel.object(), "wheel_HighLight_GO", MenuSprites::kHighlight, {130.0f, 60.0f}, {270.0f, 130.0f}, kHighlightColor).object();

    ds::SceneObject& blur = UiKit::panel(page, "motionPanel", {400.0f, 240.0f}, {760.0f, 340.0f}, clear);
    ds::Button& off = UiKit::button(blur, "MotionBlurOff", "OFF", {220.0f, 170.0f}, {260.0f, 120.0f});
    // Here 0 means off and 1 means on, so the numbers must stay with their buttons.
    off.onClick.bind(settings, &game::GameSettingsManager::Change_selected_MotionBlur, 0);
    ds::Button& on = UiKit::button(blur, "MotionBlurOn", "ON", {540.0f, 170.0f}, {260.0f, 120.0f});
    on.onClick.bind(settings, &game::GameSettingsManager::Change_selected_MotionBlur, 1);
    settings.MB_Off_HighLight_GO =
        UiKit::image(off.object(), "MB_Off_HighLight_GO", MenuSprites::kHighlight, {130.0f, 60.0f}, {270.0f, 130.0f}, kHighlightColor).object();
    settings.MB_On_HighLight_GO =
        UiKit::image(on.object(), "MB_On_HighLight_GO", MenuSprites::kHighlight, {130.0f, 60.0f}, {270.0f, 130.0f}, kHighlightColor).object();
    settings.audioPanel = audio;
    settings.controlPanel = control;
    settings.motionPanel = blur;
    // Every tab and choice on the page gets interface sound 0 from this list; a new button has to
    // be added to it to be heard. It holds pointers because an initializer list cannot hold
    // references.
    for (ds::Button* b : {&audioTab, &controlTab, &blurTab, &buttons, &wheel, &off, &on}) MenuBindings::sound(*b, sound, 0);

    ds::Button& close = UiKit::backKey(UiKit::button(page, "CloseSettings", "CLOSE", {400.0f, 50.0f}, {200.0f, 60.0f}));
    // Opening the page does not hide the main page beneath it, so closing has nothing else to
    // bring back.
    MenuBindings::hide(close, *context.utility, page);
    ds::Button& open = UiKit::iconButton(*context.mainMenu, "SettingsButton", "gear", {60.0f, 660.0f}, {80.0f, 80.0f});
    UiKit::portrait(open.object(), {70.0f, 1220.0f}, {80.0f, 80.0f});
    MenuBindings::show(open, *context.utility, page);
    MenuBindings::sound(open, sound, 0);
}

// The gift button only opens a panel with a message. The coins come from the separate COLLECT
// control, whose click goes to the payout component and then to the daily timer.
void addDailyReward(MenuContext& context) {
    ds::SceneObject& rewardObject = context.scene->createObject("DailyReward");
    auto& daily = rewardObject.addComponent<game::Daily_Reward>();
    auto& payout = rewardObject.addComponent<game::DailyRewardPayout>();
    ds::SceneObject& mainMenu = *context.mainMenu;
    // The gift, its countdown and its collect control: one column under the settings, clear of
    // the car arrows.
    ds::Button& gift = UiKit::iconButton(mainMenu, "giftButton", "gift", {70.0f, 555.0f}, {100.0f, 90.0f});
    UiKit::portrait(gift.object(), {70.0f, 1104.0f}, {100.0f, 90.0f});
    daily.giftButton = gift.object();
    // The text starts empty and is left to Daily_Reward to fill. The column does not overlap: the
    // gift covers heights 510 to 600, the countdown 472 to 504 and the control 398 to 462, while
    // the settings gear begins at 620.
    daily.txt_timer = UiKit::label(mainMenu, "txt_timer", "", {90.0f, 488.0f}, {160.0f, 32.0f}, 22);
    UiKit::portrait(daily.txt_timer->object(), {90.0f, 1030.0f}, {160.0f, 32.0f});
    ds::Button& collect = UiKit::button(mainMenu, "RewardButton", "COLLECT", {110.0f, 430.0f}, {200.0f, 64.0f});
    UiKit::portrait(collect.object(), {110.0f, 955.0f}, {200.0f, 64.0f});
    // The control pays through the wallet, then sets the next moment and restarts the countdown.
    collect.onClick.bind(payout, &game::DailyRewardPayout::Pay);
    collect.onClick.bind(daily, &game::Daily_Reward::GetReward);
    MenuBindings::sound(collect, *context.sound, 3);
    daily.RewardButton = collect.object();
    ds::SceneObject& info = UiKit::panel(*context.canvas, "dailyRewardPanel", {640.0f, 360.0f}, {560.0f, 260.0f}, kPanelColor);
    UiKit::label(info, "Message", "A coin gift waits for you every day", {280.0f, 170.0f}, {520.0f, 50.0f}, 26);
    ds::Button& closeInfo = UiKit::backKey(UiKit::button(info, "CloseReward", "CLOSE", {280.0f, 60.0f}, {200.0f, 60.0f}));
    MenuBindings::hide(closeInfo, *context.utility, info);
    MenuBindings::show(gift, *context.utility, info);
    MenuBindings::sound(gift, *context.sound, 0);
    // Hidden here because this panel is not in the list buildMenuScene hides at its end.
    info.setActive(false);
}

// Called after all the other pages are made, so the connection page is drawn on top of them, the
// title page included.
void addServices(MenuContext& context) {
    ds::SceneObject& services = context.scene->createObject("Services");
    services.addComponent<game::Firebase_RemoteConfig>();
    services.addComponent<game::FBCloud>();
    auto& check = services.addComponent<game::CheckInternet>();
    ds::SceneObject& page = UiKit::panel(*context.canvas, "checkInternetPage", {640.0f, 360.0f}, {1280.0f, 720.0f},
                                         {0.0f, 0.0f, 0.0f, 0.92f});
    UiKit::label(page, "Message", "No internet connection", {640.0f, 380.0f}, {800.0f, 60.0f}, 40);
    UiKit::label(page, "Hint", "Check your connection to continue", {640.0f, 320.0f}, {800.0f, 40.0f}, 26);
    check.checkInternetPage = page;
    page.setActive(false);
}

void addLevelIcons(ds::Scene& scene) {
    // The completion singleton keeps its icons as its own children, so they travel with it.
    ds::SceneObject& holder = scene.createObject("LevelUnlock");
    auto& unlock = holder.addComponent<game::New_Level_Unlock>();
    // The two lists run in parallel, with entry i of each standing for the same position. The
    // locked object stays active and the unlocked one is switched off, so every position starts as
    // locked.
    for (int i = 0; i < kLevelIcons; ++i) {
        const std::string n = std::to_string(i);
        unlock.lockedLevelIcons.emplace_back(scene.createObject("LockedIcon" + n, &holder));
        ds::SceneObject& open = scene.createObject("UnlockedIcon" + n, &holder);
        open.setActive(false);
        unlock.unlockedLevelIcons.emplace_back(open);
    }
}

}  // namespace

// The listener outlives this call, so it keeps Refs to both objects instead of plain references.
// If either is gone by the time of the click, nothing happens.
void MenuBindings::show(ds::Button& button, game::MainUtility& utility, ds::SceneObject& target) {
    button.onClick.addListener([u = ds::Ref<game::MainUtility>(utility), t = ds::Ref<ds::SceneObject>(target)] {
        if (u && t) u->SetTrue(*t);
    });
}

void MenuBindings::hide(ds::Button& button, game::MainUtility& utility, ds::SceneObject& target) {
    button.onClick.addListener([u = ds::Ref<game::MainUtility>(utility), t = ds::Ref<ds::SceneObject>(target)] {
        if (u && t) u->SetFalse(*t);
    });
}

// The number is stored with the click and sent on each press; which clip it selects is decided in
// PlayUIAudio.
void MenuBindings::sound(ds::Button& button, game::SoundManager& sound, int clip) {
    button.onClick.bind(sound, &game::SoundManager::PlayUIAudio, clip);
}

// The context lives on this function's stack, so a component may keep the objects it points to but
// not the context itself. Pages made later on the canvas are drawn over earlier ones, which is why
// the order of the steps below matters.
void buildMenuScene(ds::Scene& scene) {
    MenuContext context;
    context.scene = &scene;
    // The first-run defaults start before the car chooser, whose own fallback then finds them written.
    context.utility = &scene.createObject("MainUtility").addComponent<game::MainUtility>();
    addSounds(context);

    ds::SceneObject& canvas = UiKit::canvas(scene, "Canvas");
    context.canvas = &canvas;
    const ds::Color clear{0.0f, 0.0f, 0.0f, 0.0f};
    ds::SceneObject& mainMenu = UiKit::panel(canvas, "mainMenu", {640.0f, 360.0f}, {1280.0f, 720.0f}, clear);
    // The panel is invisible but covers the whole page, and would otherwise catch clicks meant for
    // what lies behind it. The car arrows' panel needs the same, as it lies over this one.
    mainMenu.getComponent<ds::Image>()->raycastTarget = false;
    context.mainMenu = &mainMenu;
    ds::SceneObject& selectButtons = UiKit::panel(canvas, "selectButtons", {640.0f, 360.0f}, {1280.0f, 720.0f}, clear);
    selectButtons.getComponent<ds::Image>()->raycastTarget = false;
    context.selectButtons = &selectButtons;
    // Created empty because buildGarage needs the pointer; addRaceChoice fills it afterwards.
    ds::SceneObject& mapPanel = UiKit::panel(canvas, "mapPanel", {640.0f, 360.0f}, {1280.0f, 720.0f}, kPanelColor);
    context.mapPanel = &mapPanel;

    // Must come before buildGarage, which needs the wallet in the context.
    game::CoinsManager& wallet = addWallet(scene, canvas);
    context.wallet = &wallet;

    buildGarage(context);
    // After the garage: the offer opens over the customisation menu, whose buy control shows it.
    ds::SceneObject& offer = UiKit::panel(canvas, "OfferWindow", {640.0f, 360.0f}, {560.0f, 260.0f}, kPanelColor);
    UiKit::label(offer, "Message", "Not enough credits: get more in the shop", {280.0f, 170.0f}, {520.0f, 50.0f}, 24);
    ds::Button& closeOffer = UiKit::backKey(UiKit::button(offer, "CloseOffer", "CLOSE", {280.0f, 60.0f}, {200.0f, 60.0f}));
    MenuBindings::hide(closeOffer, *context.utility, offer);
    // The wallet exists without this window while the garage is built, so nothing in buildGarage
    // may count on it being set.
    wallet.showOfferWindow = offer;
    addRaceChoice(context);
    addSettings(context);
    addDailyReward(context);
    addLevelIcons(scene);

    ds::SceneObject& managerObject = scene.createObject("MenuManager");
    auto& menu = managerObject.addComponent<game::MenuManager>();
    // Found by name, so this has to stay below the calls that put the object on the canvas.
    menu.collectablesGO = canvas.find("Collectables");
    menu.userNameText = UiKit::label(mainMenu, "userNameText", "", {640.0f, 680.0f}, {360.0f, 40.0f}, 28);
    // The store page is the one link the game opens; its address is the manager's setting.
    ds::urlOpener(scene.engine()).setAllowedHosts({std::string(kStorePageHost)});
    UiKit::portrait(menu.userNameText->object(), {360.0f, 1130.0f}, {300.0f, 40.0f});
    ds::Button& rate = UiKit::button(mainMenu, "Button_RateGame", "RATE US", {1170.0f, 460.0f}, {180.0f, 64.0f});
    UiKit::portrait(rate.object(), {620.0f, 990.0f}, {180.0f, 64.0f});
    rate.onClick.bind(menu, &game::MenuManager::Button_RateGame);
    MenuBindings::sound(rate, *context.sound, 0);

    // Left active here and handed to the manager. The title page is made later and is opaque, so
    // it covers this page until the player taps to start.
    ds::SceneObject& namePage = UiKit::panel(canvas, "createNamePage", {640.0f, 360.0f}, {1280.0f, 720.0f}, kPanelColor);
    UiKit::label(namePage, "Prompt", "ENTER YOUR NAME", {640.0f, 480.0f}, {600.0f, 60.0f}, 40);
    ds::InputField& nameField = UiKit::inputField(namePage, "inputField", {640.0f, 390.0f});
    nameField.characterLimit = 0;
    ds::Button& saveName = UiKit::button(namePage, "ButtonSaveName", "SAVE", {640.0f, 260.0f});
    saveName.onClick.bind(menu, &game::MenuManager::ButtonSaveName);
    MenuBindings::sound(saveName, *context.sound, 1);
    menu.createNamePage = namePage;
    menu.inputField = nameField;

    // The title page shows the game: a car on a road running to a dusk horizon, the name set large.
    ds::SceneObject& title = UiKit::panel(canvas, "titlePage", {640.0f, 360.0f}, {1280.0f, 720.0f}, {0.10f, 0.08f, 0.16f, 1.0f});
    // The band hides the seam at the road's far edge: the road reaches height 290 and the band
    // covers 286 to 298. The upright numbers keep this, with the road up to 570 and the band from
    // 566 to 578, so move both together.
    ds::Image& glow = UiKit::image(title, "Horizon", "", {640.0f, 292.0f}, {1280.0f, 12.0f}, {0.85f, 0.42f, 0.22f, 1.0f});
    // The band and the road must stretch to the full width and ignore the safe area, or gaps would
    // show at the screen's edges.
    glow.preserveAspect = false;
    glow.object().getComponent<ds::RectTransform>()->insideSafeArea = false;
    UiKit::portrait(glow.object(), {360.0f, 572.0f}, {720.0f, 12.0f});
    ds::Image& roadImage = UiKit::image(title, "Road", "road", {640.0f, 145.0f}, {1280.0f, 290.0f});
    roadImage.preserveAspect = false;
    roadImage.object().getComponent<ds::RectTransform>()->insideSafeArea = false;
    UiKit::portrait(roadImage.object(), {360.0f, 285.0f}, {720.0f, 570.0f});
    UiKit::portrait(UiKit::image(title, "Car", "car", {640.0f, 218.0f}, {200.0f, 200.0f}, {0.9f, 0.2f, 0.15f, 1.0f}).object(),
                    {360.0f, 380.0f}, {260.0f, 260.0f});
    ds::Text& name = UiKit::label(title, "Title", "DUNESTRIKE", {640.0f, 540.0f}, {1000.0f, 140.0f}, 112);
    name.color = {1.0f, 0.86f, 0.45f, 1.0f};
    // Scaled to 0.68, the 1000-wide label takes 680 of the 720 units of an upright screen.
    UiKit::portrait(name.object(), {360.0f, 900.0f}, {1000.0f, 140.0f}, 0.68f);
    ds::Button& start = UiKit::button(title, "TapToStart", "TAP TO START", {640.0f, 64.0f}, {320.0f, 76.0f});
    UiKit::portrait(start.object(), {360.0f, 130.0f}, {320.0f, 80.0f});
    // Hiding the title is enough, because the menu is already active beneath it.
    MenuBindings::hide(start, *context.utility, title);
    MenuBindings::sound(start, *context.sound, 0);
    menu.titlePage = title;

    addServices(context);

    // Panels that open later start hidden; the components that scripts and the start-up writes
    // rely on sit on objects that stay shown, so they all start with the scene.
    for (const char* hidden : {"mapPanel", "settingsPage", "Shop", "OfferWindow", "Loading", "customizeMenu"}) {
        if (ds::SceneObject* object = canvas.find(hidden)) object->setActive(false);
    }
    // The path leads through the customisation menu to its child. The button is switched off
    // itself, so opening the menu does not show it.
    if (ds::SceneObject* buy = canvas.find("customizeMenu/buyButton")) buy->setActive(false);
    // Each panel is switched off on its own for the same reason: the customisation menu opens with
    // none of the five showing. A name that is not found is skipped, so a renamed panel would
    // start visible.
    for (const char* panel : {"paintsPanel", "rimsPanel", "texturesPanel", "spoilersPanel", "lightsPanel"}) {
        if (ds::SceneObject* object = canvas.find(std::string("customizeMenu/") + panel)) object->setActive(false);
    }
}

}  // namespace scenes
