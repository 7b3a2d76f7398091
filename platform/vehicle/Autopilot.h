#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/RacingLine.h"

namespace ds {

/// A driver for the player's car: follows a racing line through the car's four inputs and nothing
/// else. It steers at a point ahead on the line (further ahead the faster it goes), brakes for the
/// lowest target speed within its braking distance, and when the car is stuck against something
/// or facing the wrong way it backs out, steering the other way, before it drives on.
///
/// The script runner's `autopilot on|off` finds it by type and calls `setEngaged`.
class Autopilot : public Component {
    DS_COMPONENT(Autopilot)
public:
    enum class Mode { Driving, Reversing };

    Ref<CarController> car;          ///< found on the same object when left empty
    bool engaged = false;
    float lookAheadMinimum = 7.0f;   ///< m
    float lookAheadPerSpeed = 0.55f; ///< s: metres of look-ahead per m/s of speed
    float comfortableDeceleration = 7.0f; ///< m/s² it plans its braking with
    float speedGain = 0.5f;          ///< throttle per m/s below the target speed
    /// The line's bend speeds times this: a car with more grip than the line was planned for takes
    /// its bends faster. Where the line is at its own top speed (a straight) the car's top speed holds.
    float cornerSpeedScale = 1.0f;
    float stuckSpeed = 1.0f;         ///< m/s below which a driving car counts as not moving
    float stuckSeconds = 1.2f;       ///< s of not moving before it backs out
    float reverseSeconds = 1.6f;     ///< s of backing out
    float wrongWayDegrees = 100.0f;  ///< heading error beyond which a slow car turns round

    void setEngaged(bool on);
    bool isEngaged() const { return engaged; }
    void setRacingLine(RacingLine line);
    const RacingLine& racingLine() const { return m_line; }
    Mode mode() const { return m_mode; }
    /// Metres along the line of the car's last nearest point.
    float lineDistance() const { return m_lineDistance; }

    /// Steering for a point `toTarget` away from a car heading `forward`: the level heading error
    /// over `steerRangeDegrees`, in -1..1 (positive to the right).
    static float steerTowards(const Vec3& forward, const Vec3& toTarget, float steerRangeDegrees);
    /// Throttle and brake that bring `speed` to `targetSpeed` (m/s).
    static CarInput speedInputs(float speed, float targetSpeed, float speedGain);

    static void describe(TypeBuilder<Autopilot>& t);

protected:
    void onCreate() override;
    void onPhysicsStep() override;

private:
    CarInput drive(CarController& controller, const Transform& body);
    CarInput reverseInput() const;

    RacingLine m_line;
    float m_lineTopSpeed = 0.0f;  // m/s, the line's highest target speed
    Mode m_mode = Mode::Driving;
    float m_lineDistance = 0.0f;
    bool m_located = false;
    float m_stuckTime = 0.0f;
    float m_reverseTime = 0.0f;
    float m_reverseSteer = 0.0f;
    bool m_reversingWrongWay = false;
};

std::span<const std::string_view> enumNames(Autopilot::Mode);

}  // namespace ds
