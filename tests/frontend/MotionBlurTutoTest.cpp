/*
 * Runs the motion blur introduction panel in a small built scene and checks what it shows, what it
 * writes to the preference store and when. A test seeds the store first, then calls build, which
 * wires the scene and steps one frame so that the panel starts from those values. After that the
 * tests call the panel's own methods and compare three things: the highlights, the volume's
 * profile and the keys MB_PANEL and MOTION_BLUR. The objects live in the engine, and the fixture
 * keeps plain pointers to the ones it looks at again.
 */
#include <gtest/gtest.h>

#include <optional>

#include "frontend/MotionBlurTuto.h"
#include "platform/render/PostProcessVolume.h"
#include "race/GameManager.h"
#include "race/Track_Controller.h"
#include "tests/frontend/FrontendFixture.h"

namespace game::testing {
namespace {

/// The introduction panel with its highlights, a volume with two profiles, and a race manager
/// (disabled, so only its `instance` and track objects matter) holding two tracks' pop-ups.
struct MotionBlurTutoFixture : FrontendFixture {
    // Seed the store before calling this, because the frame stepped at the end is the one in which
    // the panel starts. The batch's scope closes before that frame, so all references are set by
    // then.
    MotionBlurTuto& build(std::int32_t sceneDefault = 1) {
        {
            ds::Engine::ConstructionBatch batch(engine);
            ds::SceneObject& managerObject = object("GameManager");
            GameManager& manager = managerObject.addComponent<GameManager>();
            manager.setEnabled(false);
            for (int t = 0; t < 2; ++t) {
                ds::SceneObject& track = object("Track");
                auto& controller = track.addComponent<Track_Controller>();
                ds::SceneObject& popUp = engine.createObject("PopUp", &track);
                // Hidden at first, so a pop-up found active later was brought up by the panel's
                // code.
                popUp.setActive(false);
                controller.levelPopUpObjective = popUp;
                manager.track_Controller.emplace_back(controller);
            }
            ds::SceneObject& camera = object("Camera");
            volume = &camera.addComponent<ds::PostProcessVolume>();

            tutorial = &object("MotionBlurTuto").addComponent<MotionBlurTuto>();
            tutorial->pVolume = *volume;
            tutorial->mb_On = on;
            tutorial->mb_Off = off;
            // The same field carries the scene's default in and the effective choice out: after
            // the frame it holds the stored value if there was one.
            tutorial->motionBlurID = sceneDefault;
            ds::SceneObject& panel = object("MotionBlurPanel");
            panel.setActive(false);
            tutorial->motionBlurGO = panel;
            // The highlights are children of a panel that may stay hidden. The tests therefore
            // read activeSelf, the object's own flag, which does not depend on the parent.
            tutorial->MB_Off_HighLight_GO = engine.createObject("MB_Off_HighLight_GO", &panel);
            tutorial->MB_On_HighLight_GO = engine.createObject("MB_On_HighLight_GO", &panel);
            ds::SceneObject& levelObj = object("PopUpPanel");
            levelObj.setActive(false);
            tutorial->levelObj = levelObj;
        }
        frame();
        return *tutorial;
    }
    // Goes through GameManager::instance, so it needs a built scene; track is an index into the
    // two entries build adds, 0 or 1.
    ds::SceneObject& popUp(std::size_t track) {
        return *GameManager::instance.get(engine)->track_Controller[track]->levelPopUpObjective;
    }
    /// Highlights (off, on) and the volume's profile as the player sees them.
    void expectShows(bool blurOn) {
        EXPECT_EQ(tutorial->MB_Off_HighLight_GO->activeSelf(), !blurOn);
        EXPECT_EQ(tutorial->MB_On_HighLight_GO->activeSelf(), blurOn);
        EXPECT_EQ(volume->profile, blurOn ? on : off);
    }

    // The flag is set on a local profile inside the lambda, so the profile is complete before it
    // is added to the engine.
    ds::PostProcessProfileRef on{&ds::PostProcessProfile::add(engine, [] {
        ds::PostProcessProfile p("TutoTest.On");
        p.motionBlur = true;
        return p;
    }())};
    ds::PostProcessProfileRef off{&ds::PostProcessProfile::add(engine, ds::PostProcessProfile("TutoTest.Off"))};
    // Not owned, and null until build runs. Another build overwrites both pointers.
    MotionBlurTuto* tutorial = nullptr;
    ds::PostProcessVolume* volume = nullptr;
};

TEST_F(MotionBlurTutoFixture, StartShowsThePanelOnlyBeforeTheFirstConfirmationAndWritesTheChoiceBack) {
    const struct {
        const char* name;
        // An empty optional leaves the key out of the store, which is a different case from a
        // stored 0.
        std::optional<int> mbPanel;
        std::optional<int> motionBlur;
        std::int32_t sceneDefault;
        bool panelShown;
        std::int32_t choice;
    } rows[] = {
        {"fresh store: the scene's default", std::nullopt, std::nullopt, 1, true, 1},
        {"fresh store, default off", std::nullopt, std::nullopt, 0, true, 0},
        {"panel never confirmed, blur chosen off", 0, 0, 1, true, 0},
        {"confirmed before", 1, 1, 0, false, 1},
        {"any other confirmation value hides it too", 2, std::nullopt, 1, false, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The previous row's start wrote MOTION_BLUR back, so without this the rows for a fresh
        // store would inherit a choice.
        store->deleteAll();
        if (row.mbPanel) store->setInt("MB_PANEL", *row.mbPanel);
        if (row.motionBlur) store->setInt("MOTION_BLUR", *row.motionBlur);
        MotionBlurTuto& t = build(row.sceneDefault);
        EXPECT_EQ(t.motionBlurGO->activeSelf(), row.panelShown);
        EXPECT_EQ(t.motionBlurID, row.choice);
        // The fallback of -1 matches neither choice, so a key that was not written fails the check
        // instead of passing as 0.
        EXPECT_EQ(store->getInt("MOTION_BLUR", -1), row.choice);
        EXPECT_EQ(store->getInt("MB_PANEL", 0), row.mbPanel.value_or(0));  // start never confirms
        expectShows(row.choice == 1);
        // The next row builds its own panel and manager, so the old pair is destroyed and a frame
        // stepped first; popUp and the panel must not meet two managers.
        engine.destroy(t.object());
        engine.destroy(GameManager::instance.get(engine)->object());
        frame();
    }
}

TEST_F(MotionBlurTutoFixture, EachChoiceIsStoredAndShownOnTheNextFrame) {
    MotionBlurTuto& t = build(1);
    t.Change_selected_MotionBlur(0);
    // Read before the next frame: the write happens inside the call, while the highlights and
    // profile are checked after a frame.
    EXPECT_EQ(store->getInt("MOTION_BLUR", -1), 0);
    frame();
    expectShows(false);
    t.Change_selected_MotionBlur(1);
    frame();
    EXPECT_EQ(store->getInt("MOTION_BLUR", -1), 1);
    expectShows(true);
    // Not a choice the panel offers: stored as given, the screen stays as it was.
    t.Change_selected_MotionBlur(7);
    frame();
    EXPECT_EQ(store->getInt("MOTION_BLUR", -1), 7);
    // True here because the last choice the panel knew was 1; the order of the calls matters.
    expectShows(true);
}

// The pop-up of track object 0 comes up whichever track is raced.
TEST_F(MotionBlurTutoFixture, ConfirmingRecordsItAtOnceAndShowsTheFirstTracksPopUpAfterAThirdOfASecond) {
    store->setInt("SELECTED_TRACK", 1);
    MotionBlurTuto& t = build();
    t.Button_OkClicked();
    EXPECT_EQ(store->getInt("MB_PANEL", 0), 1);
    // The two steps bracket the delay. After 15 / 60 = 0.25 s nothing is shown yet, and after 19 /
    // 60, about 0.317 s, both the panel and the pop-up are.
    frame(15);  // 0.25 s
    EXPECT_FALSE(t.levelObj->activeSelf());
    EXPECT_FALSE(popUp(0).activeSelf());
    frame(4);  // 0.32 s
    EXPECT_TRUE(t.levelObj->activeSelf());
    EXPECT_TRUE(popUp(0).activeSelf());
    EXPECT_FALSE(popUp(1).activeSelf());
}

}  // namespace
}  // namespace game::testing
