#pragma once

#include "platform/core/Math.h"
#include "platform/vehicle/RacingLine.h"

namespace ds {

/// Follows one car along a racing line and keeps how far it has driven along it: forward metres
/// count up, backward metres count down, and a jump forward that the car did not drive (a cut
/// across to a later stretch, a teleport) earns nothing. Plain data, updated by its owner.
struct CourseTracker {
    /// Metres along the line driven since the first update (negative once it has gone backwards).
    float driven = 0.0f;
    /// Where on the line the car was last found (m from point 0, wrapped on a closed line).
    float lineDistance = 0.0f;
    /// The line's unit tangent there, and the car's offset to the right of the line (m).
    Vec3 direction{0.0f, 0.0f, 1.0f};
    float offset = 0.0f;
    bool located = false;
    /// Whether the last update found the car within `maxOffset` of the line.
    bool onCourse = false;

    /// Steps between updates are short (a physics step), so the car is looked for within
    /// `window` metres of where it was; a car further than `maxOffset` from the line is off the
    /// course and its progress stands still until it comes back.
    void update(const RacingLine& line, const Vec3& position, float window = 15.0f, float maxOffset = 15.0f);

    /// The signed metres from `from` to `to` on the line: on a closed line the shorter way round.
    static float signedStep(const RacingLine& line, float from, float to);
};

}  // namespace ds
