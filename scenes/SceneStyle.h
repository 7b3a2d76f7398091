#pragma once

#include "platform/core/Math.h"

namespace ds {
class Engine;
}

namespace scenes {

/// Colours shared by every scene's interface.
inline constexpr ds::Color kPanelColor{0.08f, 0.09f, 0.12f, 0.85f};

/// Each map's own colours: its card in the menu and the pages shown for it, deep enough for white
/// text over them. A map's come from its map file (`menu.card`); the map still to come has no
/// file and keeps the menu's own grey, as does a map whose files are refused.
struct MapColours {
    static constexpr ds::Color kComingSoon{0.30f, 0.30f, 0.36f, 1.0f};

    static ds::Color plate(ds::Engine& engine, int map);
    /// A whole page: darker than the card.
    static ds::Color backdrop(ds::Engine& engine, int map) { return shade(plate(engine, map)); }
    static constexpr ds::Color shade(const ds::Color& c) { return {c.r * 0.45f, c.g * 0.45f, c.b * 0.45f, 1.0f}; }
};

}  // namespace scenes
