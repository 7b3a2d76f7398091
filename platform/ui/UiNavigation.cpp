/*
 * Chooses a focus target from control centres alone and answers with an index into the caller's
 * list, so that list must stay unchanged until the index is used. Both searches are single passes
 * without stored state, and the earlier candidate wins a tie.
 */
#include "platform/ui/UiNavigation.h"

#include <cmath>
#include <limits>

namespace ds {

DS_DEFINE_COMPONENT(FocusStart, Component)

namespace {

/// Controls whose centres differ by less than this (pixels) are level with each other.
constexpr float kSameLinePixels = 1.0f;

Vec2 unitOf(NavDirection direction) {
    switch (direction) {
        case NavDirection::Up: return {0.0f, 1.0f};
        case NavDirection::Down: return {0.0f, -1.0f};
        case NavDirection::Left: return {-1.0f, 0.0f};
        case NavDirection::Right: return {1.0f, 0.0f};
    }
    return {0.0f, 0.0f};
}

}  // namespace

std::optional<std::size_t> nearestInDirection(Vec2 from, std::span<const Vec2> candidates, NavDirection direction) {
    const Vec2 d = unitOf(direction);
    std::optional<std::size_t> best;
    float bestScore = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const Vec2 v = candidates[i] - from;
        const float along = v.x * d.x + v.y * d.y;
        // Besides those behind, this drops the focused control itself, whose centre UiSystem
        // leaves in the list.
        if (along < kSameLinePixels) continue;
        const float across = std::fabs(v.x * d.y - v.y * d.x);
        // Going right, a level control 100 pixels away scores 100 and beats one 40 ahead and 40
        // aside, at 40 + 80 = 120.
        const float score = along + 2.0f * across;
        if (score < bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return best;
}

std::optional<std::size_t> firstInReadingOrder(std::span<const Vec2> candidates) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (!best) {
            best = i;
            continue;
        }
        const Vec2 c = candidates[i];
        const Vec2 b = candidates[*best];
        if (c.y > b.y + kSameLinePixels || (std::fabs(c.y - b.y) <= kSameLinePixels && c.x < b.x)) best = i;
    }
    return best;
}

}  // namespace ds
