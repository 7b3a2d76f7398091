#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "save/SavedKeys.h"

namespace game {

/// The kinds of customisation item. The values are part of the saved scene data: do not renumber.
enum class ItemType : std::int32_t {
    Color = 0,    ///< paint colour
    Ring = 1,     ///< rim
    Roof = 2,     ///< no panel offers it; the shop has no price list or purchase for it
    Spoiler = 3,
    Texture = 4,  ///< body texture
    Light = 5,    ///< light colour
};
std::span<const std::string_view> enumNames(ItemType);

/// The words a kind's saved keys are made of, and what a purchase does to "Mesh_ID".
struct ItemKeyWords {
    std::string_view ownership;  ///< [car] + word + [item] = 3 when owned
    std::string_view selection;  ///< [car] + word = index of the item in use
    std::optional<std::int32_t> meshIdAfterPurchase;  ///< paint 0, texture 1, others leave it
};

/// The key words of a kind that can be bought; empty for `Roof` and values outside the enum.
std::optional<ItemKeyWords> itemKeyWords(ItemType type);

/// [car] "COLOR" [item] and the like: 3 when the car owns the item. Empty for kinds without keys.
std::string itemOwnershipKey(std::int32_t carId, ItemType type, std::int32_t itemId);
/// [car] "ColorID" and the like: the index of the item the car uses. Empty for kinds without keys.
std::string itemSelectionKey(std::int32_t carId, ItemType type);

/// The one global key telling whether the cars show their paint (0) or their body texture (1).
inline constexpr std::string_view kMeshIdKey = SavedKeys::kMeshId;
/// The value of an ownership key for "owned".
inline constexpr std::int32_t kOwnedValue = 3;

}  // namespace game
