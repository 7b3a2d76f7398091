#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace game {

/// Every saved key of the game, by its exact name: no other file spells one. Composed keys are
/// plain concatenations of words and decimal indices, without separators ("Car3", "0LEVEL2").
struct SavedKeys {
    static constexpr std::string_view kFirstRun = "FirstRun";
    static constexpr std::string_view kCarId = "CarID";
    static constexpr std::string_view kMeshId = "Mesh_ID";
    static constexpr std::string_view kUserName = "USER_NAME";
    static constexpr std::string_view kCreateName = "Create_Name";
    static constexpr std::string_view kSelectedMap = "SELECTED_MAP";
    static constexpr std::string_view kSelectedTrack = "SELECTED_TRACK";
    static constexpr std::string_view kUnlockedLevels = "UNLOCKED_LEVELS";
    static constexpr std::string_view kSound = "SOUND";
    static constexpr std::string_view kMusic = "MUSIC";
    static constexpr std::string_view kSelectControl = "SELECT_CONTROL";
    static constexpr std::string_view kMotionBlur = "MOTION_BLUR";
    static constexpr std::string_view kMotionBlurPanel = "MB_PANEL";
    static constexpr std::string_view kReward = "REWARD";
    static constexpr std::string_view kSavedDate = "SavedDate";
    /// The wallet's balances, as the shipped scene settings name them (CoinsManager's keys).
    static constexpr std::string_view kTotalCoins = "TotalCoins";
    static constexpr std::string_view kTotalCredits = "TotalCredits";
    /// Written on the first run only and read nowhere; kept so a save looks as it always has.
    static constexpr std::string_view kLevelNum = "LevelNum";
    static constexpr std::string_view kAmbientSound = "AmbientSound";
    static constexpr std::string_view kSea = "Sea";
    static constexpr std::string_view kLevelXp = "LevelXP";

    /// Value of ownership and unlock flags meaning "owned" / "unlocked".
    static constexpr std::int32_t kOwned = 3;

    /// "Car" [car]: 3 when the car is owned.
    static std::string car(std::int32_t carIndex) { return "Car" + std::to_string(carIndex); }
    /// [map] "LEVEL" [level]: 3 when the level is unlocked.
    static std::string level(std::int32_t map, std::int32_t levelIndex) {
        return std::to_string(map) + "LEVEL" + std::to_string(levelIndex);
    }
    /// [map] "LevelID": the level last picked or unlocked on that map.
    static std::string levelId(std::int32_t map) { return std::to_string(map) + "LevelID"; }
    /// "MAP" [map]: 3 when the map is unlocked.
    static std::string map(std::int32_t mapIndex) { return "MAP" + std::to_string(mapIndex); }
    /// "Map" [map] "Level" [level] "Completed": 1 once completed.
    static std::string completed(std::int32_t mapIndex, std::int32_t levelIndex) {
        return "Map" + std::to_string(mapIndex) + "Level" + std::to_string(levelIndex) + "Completed";
    }
    /// [car] word [item], e.g. 2COLOR5; [car] word when `item` is negative, e.g. 2ColorID.
    static std::string carItem(std::int32_t carIndex, std::string_view word, std::int32_t item = -1) {
        std::string key = std::to_string(carIndex);
        key += word;
        if (item >= 0) key += std::to_string(item);
        return key;
    }
};

}  // namespace game
