#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

namespace ds {

enum class NavDirection { Up, Down, Left, Right };

/// Keyboard/gamepad focus moves: the candidate (control centres, pixels, y up) nearest to
/// `from` in `direction`. Only candidates ahead of `from` count; distance across the direction
/// weighs twice as much as distance along it, so the focus keeps to a row or column when it can.
/// Nothing when no candidate is ahead.
std::optional<std::size_t> nearestInDirection(Vec2 from, std::span<const Vec2> candidates, NavDirection direction);

/// Where focus starts when nothing has it: the top-left-most candidate (highest row, then the
/// leftmost in it). Nothing when there are no candidates.
std::optional<std::size_t> firstInReadingOrder(std::span<const Vec2> candidates);

/// On a control: keyboard/gamepad focus lands here first, in place of the top-left control, when
/// it comes to this control's screen (a results screen's NEXT, say). Ignored while the control
/// cannot take focus.
class FocusStart : public Component {
    DS_COMPONENT(FocusStart)
};

}  // namespace ds
