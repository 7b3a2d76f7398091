#pragma once

#include "platform/ui/Selectable.h"

namespace ds {

/// The on-screen steering wheel: a pointer on it turns it by the angle it sweeps around the
/// wheel's centre (clockwise steers right), up to ±maxAngle; let go, it turns back to the middle.
/// Every frame it hands angle / maxAngle (-1..1) to the installed Input as the screen steering,
/// which joins the "Horizontal" axis. Its object turns with it, for drawing. Not a focus stop.
class SteeringWheel : public Selectable {
    DS_COMPONENT(SteeringWheel)
public:
    float maxAngle = 120.0f;          ///< degrees either way
    float returnSpeed = 360.0f;       ///< degrees per second back to the middle once released

    SteeringWheel() { navigable = false; }
    /// Degrees, positive clockwise (steering right).
    float angle() const { return m_angle; }
    bool isHeld() const { return m_held; }

    static void describe(TypeBuilder<SteeringWheel>& t);

protected:
    void pointerDown(Vec2 positionInRect) override;
    void pointerDrag(Vec2 positionInRect) override;
    void pointerUp() override { m_held = false; }
    void onFrame() override;
    void onDisable() override;

private:
    void apply();
    float screenDirection(Vec2 positionInRect) const;

    float m_angle = 0.0f;
    float m_grabDegrees = 0.0f;  // pointer's direction from the centre at the last step
    bool m_held = false;
};

}  // namespace ds
