#include "platform/vehicle/Autopilot.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace ds {

DS_DEFINE_COMPONENT(Autopilot, Component)

namespace {
constexpr std::array<std::string_view, 2> kModeNames{"Driving", "Reversing"};
// The stretch of line searched around the last position: far more than a car moves in a step,
// far less than the distance to where a course passes close to itself.
constexpr float kSearchWindow = 40.0f;  // m
constexpr float kBrakeMargin = 4.0f;    // m added to the braking distance
}  // namespace

std::span<const std::string_view> enumNames(Autopilot::Mode) { return kModeNames; }

void Autopilot::describe(TypeBuilder<Autopilot>& t) {
    t.field("car", &Autopilot::car)
        .field("engaged", &Autopilot::engaged)
        .field("lookAheadMinimum", &Autopilot::lookAheadMinimum)
        .field("lookAheadPerSpeed", &Autopilot::lookAheadPerSpeed)
        .field("comfortableDeceleration", &Autopilot::comfortableDeceleration)
        .field("speedGain", &Autopilot::speedGain)
        .field("cornerSpeedScale", &Autopilot::cornerSpeedScale)
        .field("stuckSpeed", &Autopilot::stuckSpeed)
        .field("stuckSeconds", &Autopilot::stuckSeconds)
        .field("reverseSeconds", &Autopilot::reverseSeconds)
        .field("wrongWayDegrees", &Autopilot::wrongWayDegrees)
        .property("mode", [](const Autopilot& a) { return a.mode(); })
        .operation("setEngaged", &Autopilot::setEngaged);
}

void Autopilot::setEngaged(bool on) {
    if (on && m_line.empty()) Log::warning("Autopilot: engaged without a racing line; the car stays put");
    engaged = on;
    m_mode = Mode::Driving;
    m_stuckTime = 0.0f;
    m_located = false;
    // Whoever drove before lets go: a throttle held at the switch must not stay on.
    if (CarController* controller = car.get()) controller->setInput(CarInput{});
}

void Autopilot::setRacingLine(RacingLine line) {
    m_line = std::move(line);
    m_lineTopSpeed = 0.0f;
    for (const RacingLinePoint& point : m_line.points()) m_lineTopSpeed = std::max(m_lineTopSpeed, point.targetSpeed);
    m_located = false;
}

float Autopilot::steerTowards(const Vec3& forward, const Vec3& toTarget, float steerRangeDegrees) {
    const Vec3 heading(forward.x, 0.0f, forward.z);
    const Vec3 wanted(toTarget.x, 0.0f, toTarget.z);
    const float angle = signedAngleDegrees(heading, wanted, kUp);
    if (steerRangeDegrees <= 0.0f) return 0.0f;
    return std::clamp(angle / steerRangeDegrees, -1.0f, 1.0f);
}

CarInput Autopilot::speedInputs(float speed, float targetSpeed, float speedGain) {
    CarInput input;
    const float error = targetSpeed - speed;
    if (error >= 0.0f) {
        input.throttle = std::clamp(error * speedGain, 0.0f, 1.0f);
        // Hold some throttle at the target so the car does not coast down below it.
        input.throttle = std::max(input.throttle, targetSpeed > 0.5f ? 0.25f : 0.0f);
    } else {
        input.brake = std::clamp(-error * speedGain * 0.5f, 0.0f, 1.0f);
    }
    return input;
}

void Autopilot::onCreate() {
    if (!car) car = getComponent<CarController>();
}

void Autopilot::onPhysicsStep() {
    if (!engaged || m_line.empty()) return;
    CarController* controller = car.get();
    if (controller == nullptr) return;
    controller->setInput(drive(*controller, controller->object().transform()));
}

CarInput Autopilot::drive(CarController& controller, const Transform& body) {
    const float dt = engine().time().fixedDeltaTime();
    const Vec3 position = body.position();
    const Vec3 forward = body.forward();
    const RacingLine::Location here =
        m_located ? m_line.nearest(position, m_lineDistance, kSearchWindow) : m_line.nearest(position);
    m_lineDistance = here.distance;
    m_located = true;

    const float speed = controller.forwardSpeed();
    const float lookAhead = lookAheadMinimum + lookAheadPerSpeed * std::max(speed, 0.0f);
    const RacingLine::Location aim = m_line.at(here.distance + lookAhead);
    const Vec3 toAim = aim.position - position;
    const float steerRange = CarController::steerLimitDegrees(controller.speedKmh(), controller.maxSteerAngle,
                                                              controller.highSpeedSteerAngle,
                                                              controller.steerLimitSpeedKmh);
    const float headingError = std::abs(signedAngleDegrees(Vec3(forward.x, 0.0f, forward.z),
                                                           Vec3(here.direction.x, 0.0f, here.direction.z), kUp));

    if (m_mode == Mode::Reversing) {
        m_reverseTime += dt;
        // Turned round far enough to drive on: only a wrong-way car ends its backing up early.
        const bool turnedRound = m_reversingWrongWay && headingError < 45.0f && m_reverseTime > 0.5f;
        if (m_reverseTime < reverseSeconds && !turnedRound) return reverseInput();
        m_mode = Mode::Driving;
        m_stuckTime = 0.0f;
    }

    // Brake for the slowest stretch within the distance the car needs to slow down.
    const float brakingDistance = speed > 0.0f ? speed * speed / (2.0f * comfortableDeceleration) : 0.0f;
    const float lineSpeed = m_line.lowestTargetSpeed(here.distance, brakingDistance + kBrakeMargin);
    const float topSpeed = controller.maxForwardSpeedKmh / 3.6f;
    const float targetSpeed = lineSpeed >= m_lineTopSpeed - 0.01f ? topSpeed : lineSpeed * cornerSpeedScale;
    CarInput input = speedInputs(speed, std::min(targetSpeed, topSpeed), speedGain);
    input.steer = steerTowards(forward, toAim, steerRange);

    const bool slow = std::abs(speed) < stuckSpeed;
    const bool wrongWay = headingError > wrongWayDegrees && std::abs(speed) < 4.0f;
    m_stuckTime = (slow && input.throttle > 0.0f) || wrongWay ? m_stuckTime + dt : 0.0f;
    if (m_stuckTime > stuckSeconds) {
        // Backing up with the wheels turned the other way swings the nose toward the aim point.
        m_mode = Mode::Reversing;
        m_reversingWrongWay = wrongWay;
        m_reverseTime = 0.0f;
        m_reverseSteer = input.steer >= 0.0f ? -1.0f : 1.0f;
        m_stuckTime = 0.0f;
        return reverseInput();
    }
    return input;
}

CarInput Autopilot::reverseInput() const {
    CarInput back;
    back.brake = 1.0f;  // at a standstill the brake drives backwards
    back.steer = m_reverseSteer;
    return back;
}

}  // namespace ds
