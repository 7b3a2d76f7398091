#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Template.h"

namespace ds {
class Engine;
}

namespace scenes {

/// The garage's cars as templates, by car index: the garage shows them one at a time and the race
/// makes the player's car from the template at index "CarID". Each car's root carries the tag
/// "Player" and its customisation holders, with one variant object per item: paint bodies, body
/// textures, six rim styles on every wheel, spoilers and light colours.
struct CarTemplates {
    static constexpr int kCarCount = 6;
    static constexpr int kPaintCount = 6;
    static constexpr int kTextureCount = 4;
    static constexpr int kRimStyleCount = 6;
    static constexpr int kSpoilerCount = 4;
    static constexpr int kLightCount = 5;
    static constexpr int kWheelCount = 4;

    /// Template names in car-index order.
    static constexpr std::array<std::string_view, kCarCount> kNames = {"Car0", "Car1", "Car2", "Car3", "Car4", "Car5"};

    /// Adds (or refreshes) every car template in the engine's registry.
    static void registerAll(ds::Engine& engine);
    /// The registered templates in car-index order (registers them first when missing).
    static std::vector<ds::TemplateRef> refs(ds::Engine& engine);

    /// Swatch colour of paint item `item` of car `car`, and the body colour of that variant.
    static ds::Color paintColor(int car, int item);
    /// Colour of light item `item` of car `car`.
    static ds::Color lightColor(int car, int item);
};

}  // namespace scenes
