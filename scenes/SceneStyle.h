#pragma once

#include "platform/core/Math.h"

namespace scenes {

/// Colours shared by every scene's interface.
inline constexpr ds::Color kPanelColor{0.08f, 0.09f, 0.12f, 0.85f};

/// Each map's own colours (forest, desert, snow, the map still to come): its card in the menu and
/// the pages shown for it. Deep enough for white text over them.
struct MapColours {
    static constexpr ds::Color plate(int map) {
        switch (map) {
            case 0: return {0.10f, 0.42f, 0.18f, 1.0f};
            case 1: return {0.62f, 0.36f, 0.08f, 1.0f};
            case 2: return {0.16f, 0.38f, 0.62f, 1.0f};
            default: return {0.30f, 0.30f, 0.36f, 1.0f};
        }
    }
    /// A whole page: darker than the card.
    static constexpr ds::Color backdrop(int map) {
        const ds::Color c = plate(map);
        return {c.r * 0.45f, c.g * 0.45f, c.b * 0.45f, 1.0f};
    }
};

}  // namespace scenes
