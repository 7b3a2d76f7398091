#include "platform/ui/SteeringWheel.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"

namespace ds {

DS_DEFINE_COMPONENT(SteeringWheel, Selectable)

namespace {

constexpr float kDegreesPerRadian = 57.29578f;

/// Direction of the point from the rectangle's centre, degrees counter-clockwise from +x.
float directionDegrees(Vec2 positionInRect) {
    const Vec2 v = positionInRect - Vec2(0.5f);
    return std::atan2(v.y, v.x) * kDegreesPerRadian;
}

}  // namespace

void SteeringWheel::describe(TypeBuilder<SteeringWheel>& t) {
    t.field("maxAngle", &SteeringWheel::maxAngle)
        .field("returnSpeed", &SteeringWheel::returnSpeed)
        .property("angle", [](const SteeringWheel& w) { return w.angle(); });
}

void SteeringWheel::pointerDown(Vec2 positionInRect) {
    m_held = true;
    m_grabDegrees = screenDirection(positionInRect);
}

void SteeringWheel::pointerDrag(Vec2 positionInRect) {
    if (!m_held) return;
    // A pointer at the very centre has no direction; wait until it moves off it.
    if (glm::length(positionInRect - Vec2(0.5f)) < 0.02f) return;
    const float now = screenDirection(positionInRect);
    float swept = now - m_grabDegrees;
    // The short way round, so crossing the ±180° seam is a small step, not a full turn.
    if (swept > 180.0f) swept -= 360.0f;
    if (swept < -180.0f) swept += 360.0f;
    m_grabDegrees = now;
    m_angle = std::clamp(m_angle - swept, -maxAngle, maxAngle);  // counter-clockwise steers left
    apply();
}

float SteeringWheel::screenDirection(Vec2 positionInRect) const {
    // The pointer arrives in the wheel's own turned frame; the wheel shows -m_angle about the view
    // axis, so adding that turn gives the direction on the screen, which does not move with it.
    return directionDegrees(positionInRect) - m_angle;
}

void SteeringWheel::onFrame() {
    if (!m_held && m_angle != 0.0f) {
        const float step = returnSpeed * engine().time().unscaledDeltaTime();
        m_angle = m_angle > 0.0f ? std::max(0.0f, m_angle - step) : std::min(0.0f, m_angle + step);
    }
    apply();
}

void SteeringWheel::onDisable() {
    m_held = false;
    m_angle = 0.0f;
    apply();
}

void SteeringWheel::apply() {
    if (Input* in = installedInput(engine())) in->setScreenSteer(maxAngle > 0.0f ? m_angle / maxAngle : 0.0f);
    // Screen rotation about the view axis: clockwise on screen is a negative turn about +z.
    object().transform().setLocalEulerAngles(Vec3(0.0f, 0.0f, -m_angle));
}

}  // namespace ds
