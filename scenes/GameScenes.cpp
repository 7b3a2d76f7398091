/*
 * Connects the engine's scene indices and names to the functions that build the scenes. Each
 * builder is wrapped by withSettings(), so whenever the engine runs it, code fills the scene first
 * and the settings then adjust what is there.
 */
#include "scenes/GameScenes.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "scenes/SceneBuilders.h"
#include "scenes/SceneSettings.h"

namespace scenes {

namespace {

/// Builds the scene's objects, then applies its settings file; a refused file is reported, and the
/// scene keeps the defaults its builder gave.
template <class Build>
ds::Engine::SceneBuilder withSettings(const SceneSettings& settings, std::string_view settingsName, Build build) {
    // The settings reference and the name view are held without copying, so what they refer to
    // must outlast the builder. The names passed below are literals, which do.
    return [&settings, settingsName, build](ds::Scene& scene) {
        build(scene);
        if (ds::Status status = settings.applyTo(scene, settingsName); !status.ok()) {
            ds::Log::error(status.error().message);
        }
    };
}

}  // namespace

void registerGameScenes(ds::Engine& engine, const SceneSettings& settings) {
    addGameSounds(engine);
    using L = SceneList;
    engine.registerScene(L::kLoading, std::string(L::kLoadingName), withSettings(settings, "loading", buildLoadingScene));
    engine.registerScene(L::kMenu, std::string(L::kMenuName), withSettings(settings, "menu", buildMenuScene));
    // The three maps share one builder and differ by the number passed: 0 here, 1 for desert and 2
    // for snow.
    engine.registerScene(L::kForest, std::string(L::kForestName),
                         withSettings(settings, "forest", [](ds::Scene& s) { buildRaceScene(s, 0); }));
    engine.registerScene(L::kDesert, std::string(L::kDesertName),
                         withSettings(settings, "desert", [](ds::Scene& s) { buildRaceScene(s, 1); }));
    engine.registerScene(L::kSnow, std::string(L::kSnowName),
                         withSettings(settings, "snow", [](ds::Scene& s) { buildRaceScene(s, 2); }));
    engine.registerScene(L::kComingSoon, std::string(L::kComingSoonName),
                         withSettings(settings, "comingsoon", buildComingSoonScene));
    // The shop has a name but no index in SceneList, so -1 is passed instead.
    engine.registerScene(-1, std::string(L::kShopName), withSettings(settings, "shop", buildShopScene));
}

}  // namespace scenes
