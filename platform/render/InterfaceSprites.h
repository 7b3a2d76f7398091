#pragma once

#include "platform/render/SpriteAtlas.h"

namespace ds {

/// The game's own interface pictures, drawn with antialiased distance-field shapes at start-up.
/// Images name them by these names; most are white or grey so an Image's colour tints them, the
/// marks, coin, gem and tabs carry their own colours.
///
/// Sliced (nine-slice borders): "panel", "button", "tab_gold", "tab_blue", "highlight",
/// "focus_ring", "timeup", "banner", "shadow". Icons: "tick", "cross", "coin", "credit", "lock",
/// "unlocked", "arrow", "arrow_left", "pause", "gear", "car", "wheel", "pedal_gas", "pedal_brake", "star",
/// "marker_selected", "marker_black", "circle", "needle", "dial", "respawn", "boost", "gift", "white";
/// "road" (256×128) is a road running away to the horizon.
struct InterfaceSprites {
    static SpriteAtlas build();
};

}  // namespace ds
