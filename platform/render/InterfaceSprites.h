#pragma once

#include "platform/render/SpriteAtlas.h"

namespace ds {

/// The game's own interface pictures, drawn with antialiased distance-field shapes at start-up.
/// Images name them by these names; most are white or grey so an Image's colour tints them, the
/// marks, coin, gem and tabs carry their own colours.
///
/// Sliced (nine-slice borders): "panel", "button", "tab_gold", "tab_blue", "highlight",
/// "focus_ring", "timeup", "banner". Icons: "tick", "cross", "coin", "credit", "lock",
/// "unlocked", "arrow", "pause", "gear", "car", "wheel", "pedal_gas", "pedal_brake", "star",
/// "marker_selected", "marker_black", "circle", "needle", "dial", "white".
struct InterfaceSprites {
    static SpriteAtlas build();
};

}  // namespace ds
