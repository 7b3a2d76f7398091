/*
 * Measures a car's progress along a line: update looks near the last place first, adds the signed
 * distance moved, and searches the whole line when that fails. The first call only locates the car
 * and counts nothing.
 */
#include "platform/vehicle/CourseTracker.h"

#include <algorithm>

namespace ds {

float CourseTracker::signedStep(const RacingLine& line, float from, float to) {
    float step = to - from;
    if (line.closed() && line.length() > 0.0f) {
        // On a closed 1000 m line, going from 990 to 10 gives -980, which wraps to 20 m forward.
        const float half = line.length() * 0.5f;
        while (step > half) step -= line.length();
        while (step < -half) step += line.length();
    }
    return step;
}

void CourseTracker::update(const RacingLine& line, const Vec3& position, float window, float maxOffset) {
    if (line.empty()) return;
    const auto place = [&](const RacingLine::Location& at) {
        lineDistance = at.distance;
        direction = at.direction;
        const Vec3 right = glm::cross(kUp, at.direction);
        const float rightLength = glm::length(right);
        // A vertical tangent has no sideways direction, so the offset is 0 instead of a division
        // by zero.
        offset = rightLength > 1e-6f ? glm::dot(position - at.position, right / rightLength) : 0.0f;
        onCourse = true;
    };
    if (!located) {
        place(line.nearest(position));
        located = true;
        return;
    }
    const RacingLine::Location near = line.nearest(position, lineDistance, window);
    if (glm::length(position - near.position) <= maxOffset) {
        // Must come before place, which overwrites the lineDistance this step is measured from.
        driven += signedStep(line, lineDistance, near.distance);
        place(near);
        return;
    }
    // Not near where it was: put back behind (a respawn), or across to another stretch.
    const RacingLine::Location anywhere = line.nearest(position);
    if (glm::length(position - anywhere.position) <= maxOffset) {
        driven += std::min(0.0f, signedStep(line, lineDistance, anywhere.distance));
        place(anywhere);
        return;
    }
    onCourse = false;
}

}  // namespace ds
