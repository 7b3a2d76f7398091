/*
 * Checks what the menus open from saved keys: level and map buttons, a growing count of tracks,
 * completion icons and the play button. The tests put keys into an in-memory store and run frames
 * so that components start or pick up the new values, then look at buttons, icons and the keys
 * written back. Where a key is read during a frame, that frame must come between writing the key
 * and checking its effect.
 */
#include <gtest/gtest.h>

#include "FrontendFixture.h"
#include "frontend/Level_Loader.h"
#include "frontend/Level_Selection.h"
#include "frontend/Level_UI_Manager.h"
#include "frontend/New_Level_Unlock.h"
#include "frontend/TrackSelectionController.h"
#include "frontend/Track_ID.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace game {
namespace {

/// Three level buttons and two map buttons, each with its lock inside the button.
using testing::FrontendFixture;

struct LocksFixture : FrontendFixture {
    LocksFixture() {
        ds::SceneObject& manager = object("Menu");
        loader = &manager.addComponent<Level_Loader>();
        selection = &manager.addComponent<Level_Selection>();
        for (int i = 0; i < 3; ++i) addButton(selection->lockImages, selection->unlockedImages, levelButtons);
        for (int i = 0; i < 2; ++i) addButton(selection->mapLockImages, selection->mapUnlockedImages, mapButtons);
        // The first frame comes after the lists are filled, so the components start with every
        // lock and button in place.
        frame();
    }
    // Adds one entry to each of the three lists, so the same index means the same level or map in
    // all of them.
    void addButton(std::vector<ds::Ref<ds::SceneObject>>& locks, std::vector<ds::Ref<ds::SceneObject>>& opens,
                   std::vector<ds::Button*>& buttons) {
        ds::SceneObject& b = object("Button");
        buttons.push_back(&b.addComponent<ds::Button>());
        // The lock lies one level down, inside an icon holder: the button is its nearest parent's.
        ds::SceneObject& holder = engine.createObject("Icons", &b);
        locks.emplace_back(engine.createObject("Lock", &holder));
        opens.emplace_back(engine.createObject("Open", &b));
    }
    Level_Loader* loader = nullptr;
    Level_Selection* selection = nullptr;
    std::vector<ds::Button*> levelButtons;
    std::vector<ds::Button*> mapButtons;
};

TEST_F(LocksFixture, LevelAndMapLocksFollowTheUnlockKeys) {
    // A level key is made of the map's index, LEVEL and the level's index. In the third row map 1
    // is selected, so the two keys of map 0 are ignored and only 1LEVEL2 counts: level 2 opens
    // although levels 0 and 1 stay locked.
    const struct {
        const char* name;
        int selectedMap;
        std::vector<const char*> keys;  // set to 3
        std::vector<bool> levelsOpen;
        std::vector<bool> mapsOpen;
    } rows[] = {
        {"fresh defaults", 0, {"0LEVEL0", "MAP0"}, {true, false, false}, {true, false}},
        {"level 1 of map 0 won", 0, {"0LEVEL0", "0LEVEL1", "MAP0"}, {true, true, false}, {true, false}},
        {"keys of another map do not count", 1, {"0LEVEL0", "0LEVEL1", "1LEVEL2", "MAP0", "MAP1"}, {false, false, true}, {true, true}},
        {"map 1 unlocked by finishing map 0", 1, {"1LEVEL0", "0LEVEL6", "MAP0", "MAP1"}, {true, false, false}, {true, true}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Keys left from the row before would keep its levels and maps open.
        store->deleteAll();
        for (const char* key : row.keys) store->setInt(key, 3);
        store->setInt("SELECTED_MAP", row.selectedMap);
        frame();  // the loader's per-frame copy
        selection->UpdateLevelLocks();
        selection->UpdateMap_Locks();
        for (std::size_t i = 0; i < row.levelsOpen.size(); ++i) {
            EXPECT_EQ(levelButtons[i]->interactable, row.levelsOpen[i]) << "level " << i;
            // The lock and the open picture are opposites: exactly one of the two is active for a
            // level.
            EXPECT_EQ(selection->lockImages[i]->activeSelf(), !row.levelsOpen[i]) << "level " << i;
            EXPECT_EQ(selection->unlockedImages[i]->activeSelf(), row.levelsOpen[i]) << "level " << i;
        }
        for (std::size_t i = 0; i < row.mapsOpen.size(); ++i) {
            EXPECT_EQ(mapButtons[i]->interactable, row.mapsOpen[i]) << "map " << i;
            EXPECT_EQ(selection->mapLockImages[i]->activeSelf(), !row.mapsOpen[i]) << "map " << i;
        }
    }
}

TEST_F(LocksFixture, OnlyAnOpenLevelIsRecorded) {
    store->setInt("0LEVEL1", 3);
    frame();
    selection->SelectLevel(2);
    // A refused choice must leave the store untouched, not merely write some other value.
    EXPECT_FALSE(store->hasKey("0LevelID"));
    selection->SelectLevel(1);
    // No map was selected, so map 0 applies and its index begins the key. The default of -1 tells
    // a missing key from a recorded level.
    EXPECT_EQ(store->getInt("0LevelID", -1), 1);
}

TEST_F(FrontendFixture, TrackCounterOpensOneMoreTrackUpToSix) {
    ds::SceneObject& panel = object("panel");
    std::vector<ds::Button*> buttons;
    // Seven tracks, 0 to 6, give the count room to reach its limit of six.
    for (int id = 0; id < 7; ++id) {
        ds::SceneObject& b = engine.createObject("Track", &panel);
        buttons.push_back(&b.addComponent<ds::Button>());
        auto& track = b.addComponent<Track_ID>();
        track.level_ID = id;
        track.lockImage = b.addComponent<ds::Image>();
    }
    auto& counter = object("Counter").addComponent<Level_UI_Manager>();
    // The panel and the icon names are set before the first frame, so the counter has them when it
    // starts.
    counter.panel = panel;
    counter.lockedLevelIcon = "locked";
    counter.unlockedLevelIcon = "open";
    frame();
    // At the start tracks 0 and 1 are open without any saved count; the key is written once the
    // count grows.
    EXPECT_FALSE(store->hasKey("UNLOCKED_LEVELS"));
    EXPECT_TRUE(buttons[1]->interactable);
    EXPECT_FALSE(buttons[2]->interactable);
    // Selecting track 1, the highest open one, raises the count from 1 to 2 and so opens track 2.
    store->setInt("SELECTED_TRACK", 1);
    frame();
    EXPECT_EQ(store->getInt("UNLOCKED_LEVELS"), 2);
    EXPECT_TRUE(buttons[2]->interactable);
    EXPECT_EQ(buttons[2]->getComponent<ds::Image>()->sprite, "open");
    // Tracks 2 to 5 raise the count one at a time from 2 to 6; tracks 6 and 7 then leave it at the
    // limit.
    for (int track = 2; track <= 7; ++track) {
        store->setInt("SELECTED_TRACK", track);
        frame();
    }
    EXPECT_EQ(counter.unlockedLevels, 6);
    EXPECT_EQ(store->getInt("UNLOCKED_LEVELS"), 6);
    // A map of -1 closes even track 0, although the saved count is still 6.
    store->setInt("SELECTED_MAP", -1);
    frame();
    EXPECT_FALSE(buttons[0]->interactable);
    EXPECT_EQ(buttons[0]->getComponent<ds::Image>()->sprite, "locked");
}

TEST_F(FrontendFixture, CompletionSingletonIsKeptOnceAndMarksPositionsByMapPlusLevel) {
    New_Level_Unlock::instance.reset(engine);
    // Written before the component exists, because completed levels are read when it starts.
    store->setInt("Map0Level2Completed", 1);
    ds::SceneObject& first = object("LevelUnlock");
    auto& unlock = first.addComponent<New_Level_Unlock>();
    for (int i = 0; i < 10; ++i) {
        unlock.lockedLevelIcons.emplace_back(engine.createObject("L", &first));
        ds::SceneObject& open = engine.createObject("U", &first);
        // The open icons begin hidden, so an active one below was switched on by the component.
        open.setActive(false);
        unlock.unlockedLevelIcons.emplace_back(open);
    }
    frame();
    EXPECT_EQ(New_Level_Unlock::instance.get(engine), &unlock);
    // At the start a completed level shows the icon at map + level, here 0 + 2.
    EXPECT_TRUE(unlock.unlockedLevelIcons[2]->activeSelf());
    EXPECT_FALSE(unlock.unlockedLevelIcons[3]->activeSelf());
    unlock.EndOfLevel(1, 4);  // position 4 + 1 + 1
    EXPECT_EQ(store->getInt("Map1Level4Completed"), 1);
    EXPECT_TRUE(unlock.unlockedLevelIcons[6]->activeSelf());
    unlock.EndOfLevel(3, 5);  // the last level shows nothing new, and the index is guarded anyway
    EXPECT_EQ(store->getInt("Map3Level5Completed"), 1);

    const auto& copy = object("LevelUnlock").addComponent<New_Level_Unlock>();
    // The duplicate is marked for removal as soon as it is added, before any frame runs. The next
    // frame may remove it, so the reference is not used after that.
    EXPECT_TRUE(copy.isDestroying());
    frame();
    EXPECT_EQ(New_Level_Unlock::instance.get(engine), &unlock);
    New_Level_Unlock::instance.reset(engine);
}

TEST_F(FrontendFixture, PlayUsesItsOwnFieldsAndRefusesOutOfRange) {
    auto& choice = object("Choice").addComponent<TrackSelectionController>();
    // Only these build indices have a scene to load; the scenes themselves can stay empty, as the
    // test looks only at which one becomes active.
    for (int i = 2; i <= 5; ++i) engine.registerScene(i, "Race" + std::to_string(i), [](ds::Scene&) {});
    frame();
    store->setInt("SELECTED_MAP", 1);  // never read by the play button
    const struct {
        int map;
        // Each row puts one index just past an end and keeps the other valid, so each of the four
        // limits is tested alone. Maps run from 0 to 3, tracks from 0 to 5.
        int track;
    } refused[] = {{4, 0}, {-1, 0}, {1, 6}, {1, -1}};
    for (const auto& row : refused) {
        choice.selectedMapIndex = row.map;
        choice.selectedTrackIndex = row.track;
        choice.Button_OnPlayClicked();
        EXPECT_FALSE(engine.sceneLoadPending()) << row.map << "/" << row.track;
    }
    // The highest accepted map and track, one below the refused 4 and 6.
    choice.selectedMapIndex = 3;
    choice.selectedTrackIndex = 5;
    choice.Button_OnPlayClicked();
    // A requested scene load stays pending until a frame runs, so the active scene is read only
    // afterwards.
    frame();
    EXPECT_EQ(engine.activeScene().buildIndex(), 5);
}

}  // namespace
}  // namespace game
