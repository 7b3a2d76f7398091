#pragma once

#include "platform/core/Math.h"

namespace scenes {

/// Colours shared by every scene's interface.
inline constexpr ds::Color kPanelColor{0.08f, 0.09f, 0.12f, 0.85f};

}  // namespace scenes
