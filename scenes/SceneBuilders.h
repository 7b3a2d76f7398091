#pragma once

namespace ds {
class Engine;
class Scene;
class SceneObject;
}  // namespace ds

namespace game {
class CoinsManager;
}

namespace scenes {

// One builder per scene, each in its own file; GameScenes.cpp registers them. A builder runs inside
// a construction batch, so it wires fields before any component sees them.
void buildLoadingScene(ds::Scene& scene);
void buildMenuScene(ds::Scene& scene);
/// `mapIndex` 0, 1 or 2: forest, desert, snow.
void buildRaceScene(ds::Scene& scene, int mapIndex);
void buildComingSoonScene(ds::Scene& scene);
void buildShopScene(ds::Scene& scene);

/// The wallet object ("Wallet") with its coin and credit labels in a panel ("Collectables") in the
/// top-right corner of `canvas`. Every scene that deals with money has exactly one.
game::CoinsManager& addWallet(ds::Scene& scene, ds::SceneObject& canvas);

/// The game's own sounds (purchase, refusal, ...), made once per process.
void addGameSounds(ds::Engine& engine);

}  // namespace scenes
