#pragma once

#include <string_view>

namespace ds {
class Engine;
}

namespace scenes {

class SceneSettings;

/// Build indices and names of the game's scenes.
struct SceneList {
    static constexpr int kLoading = 0;
    static constexpr int kMenu = 1;
    static constexpr int kForest = 2;
    static constexpr int kDesert = 3;
    static constexpr int kSnow = 4;
    static constexpr int kComingSoon = 5;
    static constexpr std::string_view kLoadingName = "Loading";
    static constexpr std::string_view kMenuName = "MainMenu";
    static constexpr std::string_view kForestName = "Forest_Map 1";
    static constexpr std::string_view kDesertName = "Desert 1_1";
    static constexpr std::string_view kSnowName = "SnowLevel";
    static constexpr std::string_view kComingSoonName = "MoreMapsSoon";
    static constexpr std::string_view kShopName = "Shop";
};

/// Registers every scene of the game with its builder, and the game's sounds. `settings` must
/// outlive the engine: builders apply it every time a scene is built.
void registerGameScenes(ds::Engine& engine, const SceneSettings& settings);

}  // namespace scenes
