#pragma once

#include <string>

#include "platform/core/Math.h"

namespace ds {
class Button;
class Scene;
class SceneObject;
}  // namespace ds

namespace game {
class Car_Shop;
class CoinsManager;
class MainUtility;
class SoundManager;
}  // namespace game

namespace scenes {

/// What the parts of the menu scene share while it is built.
struct MenuContext {
    ds::Scene* scene = nullptr;
    ds::SceneObject* canvas = nullptr;
    game::MainUtility* utility = nullptr;
    game::SoundManager* sound = nullptr;
    game::CoinsManager* wallet = nullptr;
    ds::SceneObject* mainMenu = nullptr;       ///< the garage's main page
    ds::SceneObject* selectButtons = nullptr;  ///< previous / next car
    ds::SceneObject* mapPanel = nullptr;
};

/// The garage half of the menu: the shop of items, the car chooser with its controls and cars, the
/// customisation menu with its five panels, and the garage cameras. Needs `mainMenu`,
/// `selectButtons`, `mapPanel`, `wallet`, `utility` and `sound` of the context.
void buildGarage(MenuContext& context);

/// Binding helpers for menu controls.
struct MenuBindings {
    /// The click shows `target` through MainUtility.SetTrue.
    static void show(ds::Button& button, game::MainUtility& utility, ds::SceneObject& target);
    /// The click hides `target` through MainUtility.SetFalse.
    static void hide(ds::Button& button, game::MainUtility& utility, ds::SceneObject& target);
    /// The click plays interface sound `clip` (SoundManager.PlayUIAudio).
    static void sound(ds::Button& button, game::SoundManager& sound, int clip);
};

/// Sprite names the menu's pictures use.
struct MenuSprites {
    static constexpr const char* kGoldTab = "tab_gold";
    static constexpr const char* kBlueTab = "tab_blue";
    static constexpr const char* kMarkerSelected = "marker_selected";
    static constexpr const char* kMarkerOther = "marker_black";
    static constexpr const char* kLock = "lock";
    static constexpr const char* kUnlocked = "unlocked";
    static constexpr const char* kHighlight = "highlight";
};

inline constexpr ds::Color kHighlightColor{1.0f, 0.85f, 0.2f, 0.9f};

}  // namespace scenes
