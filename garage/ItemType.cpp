/*
 * Builds the names under which a car's items are saved, from a car index, a word for the kind and,
 * for ownership, an item index. Both key builders take their word from itemKeyWords(), so reading
 * and writing through them agree.
 */
#include "garage/ItemType.h"

#include <array>

namespace game {

std::span<const std::string_view> enumNames(ItemType) {
    // The order must follow the enum values, as Texture is 4 and stands at index 4. Static storage
    // keeps the returned span valid.
    static constexpr std::array<std::string_view, 6> kNames{"Color", "Ring", "Roof", "Spoiler", "Texture", "Light"};
    return kNames;
}

// These words are part of saved keys, so changing one would lose sight of values already stored.
std::optional<ItemKeyWords> itemKeyWords(ItemType type) {
    switch (type) {
        case ItemType::Color: return ItemKeyWords{"COLOR", "ColorID", 0};
        case ItemType::Texture: return ItemKeyWords{"Texture", "TextureID", 1};
        case ItemType::Ring: return ItemKeyWords{"Ring", "RingID", std::nullopt};
        case ItemType::Spoiler: return ItemKeyWords{"Spoiler", "SpoilerID", std::nullopt};
        case ItemType::Light: return ItemKeyWords{"Light", "LightID", std::nullopt};
        case ItemType::Roof: break;
    }
    return std::nullopt;
}

std::string itemOwnershipKey(std::int32_t carId, ItemType type, std::int32_t itemId) {
    const auto words = itemKeyWords(type);
    if (!words) return {};
    // Car 1 with paint 2 gives "1COLOR2".
    return std::to_string(carId) + std::string(words->ownership) + std::to_string(itemId);
}

std::string itemSelectionKey(std::int32_t carId, ItemType type) {
    const auto words = itemKeyWords(type);
    if (!words) return {};
    return std::to_string(carId) + std::string(words->selection);
}

}  // namespace game
