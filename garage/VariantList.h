#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/SceneObject.h"

namespace game {

/// Helpers shared by the car's customisation holders and the item panels.
struct VariantList {
    /// Hides every object of `list`; then shows the one at `id` when `state` (an index outside the
    /// list shows nothing).
    static void showOnly(const std::vector<ds::Ref<ds::SceneObject>>& list, std::int32_t id, bool state) {
        for (const auto& entry : list) {
            if (ds::SceneObject* o = entry.get()) o->setActive(false);
        }
        if (state && id >= 0 && static_cast<std::size_t>(id) < list.size()) {
            if (ds::SceneObject* o = list[static_cast<std::size_t>(id)].get()) o->setActive(true);
        }
    }
    static void setAll(const std::vector<ds::Ref<ds::SceneObject>>& list, bool shown) {
        for (const auto& entry : list) {
            if (ds::SceneObject* o = entry.get()) o->setActive(shown);
        }
    }
};

}  // namespace game
