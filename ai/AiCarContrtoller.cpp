/*
 * Drives one computer car in two halves. A physics step measures the body's velocity in car space,
 * casts the ground ray, has `AiCarForces::plan` work out the pushes and applies them while
 * grounded. A frame moves the wheel meshes and sound pitches, then turns the target's position
 * into steering, throttle and brake commands. The halves meet in the fields: the step leaves
 * `carVelocity`, `desiredTurning` and `curveVelocity` for the frame, and the frame leaves
 * `TurnAI`, `SpeedAI` and `brakeAI` for the step. `onCreate` has to find the body first, or a step
 * does nothing.
 */
#include "ai/AiCarContrtoller.h"

#include <cmath>

#include "ai/GravityCustom.h"
#include "ai/Sensors.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"

namespace Torvane {

DS_DEFINE_COMPONENT(AiCarContrtoller, ds::Component)

namespace {
constexpr float kSkidSoundLead = 0.1f;  // m/s: the sound starts just before the marks do
constexpr float kWheelSpinPerSpeed = 1.0f / 3.0f;  // degrees per call per m/s
constexpr float kTurnBackSpeed = 10.0f;  // m/s
// Just over the speed limit lifting off is enough; further over the brakes go on.
constexpr float kBrakeOverLimit = 1.0f;  // m/s
}  // namespace

void AiCarContrtoller::describe(ds::TypeBuilder<AiCarContrtoller>& t) {
    t.field("SuspensionDistance", &AiCarContrtoller::SuspensionDistance)
        .field("suspensionForce", &AiCarContrtoller::suspensionForce)
        .field("suspensionDamper", &AiCarContrtoller::suspensionDamper)
        .field("groundCheck", &AiCarContrtoller::groundCheck)
        .field("fricAt", &AiCarContrtoller::fricAt)
        .field("CenterOfMass", &AiCarContrtoller::CenterOfMass)
        .field("rb", &AiCarContrtoller::rb)
        .field("accelerationForce", &AiCarContrtoller::accelerationForce)
        .field("turnTorque", &AiCarContrtoller::turnTorque)
        .field("brakeForce", &AiCarContrtoller::brakeForce)
        .field("frictionForce", &AiCarContrtoller::frictionForce)
        .field("roadGrip", &AiCarContrtoller::roadGrip)
        .field("dragAmount", &AiCarContrtoller::dragAmount)
        .field("TurnAngle", &AiCarContrtoller::TurnAngle)
        .field("maxRayLength", &AiCarContrtoller::maxRayLength)
        .field("slerpTime", &AiCarContrtoller::slerpTime)
        .field("grounded", &AiCarContrtoller::grounded)
        .field("TargetTransform", &AiCarContrtoller::TargetTransform)
        .field("TireMeshes", &AiCarContrtoller::TireMeshes)
        .field("TurnTires", &AiCarContrtoller::TurnTires)
        .field("frictionCurve", &AiCarContrtoller::frictionCurve)
        .field("accelerationCurve", &AiCarContrtoller::accelerationCurve)
        .field("separateReverseCurve", &AiCarContrtoller::separateReverseCurve)
        .field("ReverseCurve", &AiCarContrtoller::ReverseCurve)
        .field("turnCurve", &AiCarContrtoller::turnCurve)
        .field("driftCurve", &AiCarContrtoller::driftCurve)
        .field("engineCurve", &AiCarContrtoller::engineCurve)
        .field("speedValue", &AiCarContrtoller::speedValue)
        .field("fricValue", &AiCarContrtoller::fricValue)
        .field("turnValue", &AiCarContrtoller::turnValue)
        .field("curveVelocity", &AiCarContrtoller::curveVelocity)
        .field("brakeInput", &AiCarContrtoller::brakeInput)
        .field("carVelocity", &AiCarContrtoller::carVelocity)
        .field("hit", &AiCarContrtoller::hit)
        .field("engineSounds", &AiCarContrtoller::engineSounds)
        .field("airDrag", &AiCarContrtoller::airDrag)
        .field("SkidEnable", &AiCarContrtoller::SkidEnable)
        .field("skidWidth", &AiCarContrtoller::skidWidth)
        .field("frictionAngle", &AiCarContrtoller::frictionAngle)
        .field("TurnAI", &AiCarContrtoller::TurnAI)
        .field("SpeedAI", &AiCarContrtoller::SpeedAI)
        .field("brakeAI", &AiCarContrtoller::brakeAI)
        .field("targetPosition", &AiCarContrtoller::targetPosition)
        .field("brakeAngle", &AiCarContrtoller::brakeAngle)
        .field("sensorScript", &AiCarContrtoller::sensorScript)
        .field("desiredTurning", &AiCarContrtoller::desiredTurning)
        .field("VehicleGravity", &AiCarContrtoller::VehicleGravity)
        .field("centerOfMass_ground", &AiCarContrtoller::centerOfMass_ground)
        .field("recoveryTurn", &AiCarContrtoller::recoveryTurn)
        .field("holdBrake", &AiCarContrtoller::holdBrake)
        .field("slipstream", &AiCarContrtoller::slipstream)
        .operation("accelarationLogic", &AiCarContrtoller::accelarationLogic)
        .operation("turningLogic", &AiCarContrtoller::turningLogic)
        .operation("frictionLogic", &AiCarContrtoller::frictionLogic)
        .operation("brakeLogic", &AiCarContrtoller::brakeLogic)
        .operation("tireVisuals", &AiCarContrtoller::tireVisuals)
        .operation("audioControl", &AiCarContrtoller::audioControl);
}

// The sign of the sideways speed is dropped, so a slide to either side counts. With `skidEnable`
// 20 the threshold is 19.9: both 19.95 and -19.95 are heard, 19.8 is not.
bool AiCarContrtoller::skidAudible(bool isGrounded, float sidewaysSpeed, float skidEnable) {
    return isGrounded && std::abs(sidewaysSpeed) > skidEnable - kSkidSoundLead;
}

// Projects the velocity on the three rotated axes, which for a unit quaternion equals applying the
// inverse rotation. A car turned to face world +x and moving at 10 m/s along +x gives z = 10 and x
// = 0.
ds::Vec3 AiCarContrtoller::toCarSpace(const ds::Vec3& worldVelocity, const ds::Quat& rotation) {
    return {glm::dot(worldVelocity, rotation * ds::kRight), glm::dot(worldVelocity, rotation * ds::kUp),
            glm::dot(worldVelocity, rotation * ds::kForward)};
}

// Rebuilt from the fields for each physics step, so a changed `slipstream` or `roadGrip` takes
// effect at the next step.
AiCarForces::Tuning AiCarContrtoller::tuning() const {
    AiCarForces::Tuning t;
    t.accelerationForce = accelerationForce;
    t.turnTorque = turnTorque;
    t.brakeForce = brakeForce;
    t.frictionForce = frictionForce;
    t.roadGrip = roadGrip;
    t.dragAmount = dragAmount;
    t.slipstream = slipstream;
    t.TurnAngle = TurnAngle;
    t.VehicleGravity = VehicleGravity;
    t.separateReverseCurve = separateReverseCurve;
    t.airDrag = airDrag;
    // The curves go by address, not by copy: the record must not outlive this component.
    t.accelerationCurve = &accelerationCurve;
    t.ReverseCurve = &ReverseCurve;
    t.frictionCurve = &frictionCurve;
    t.turnCurve = &turnCurve;
    t.driftCurve = &driftCurve;
    return t;
}

bool AiCarContrtoller::obstacleInPath() const {
    // A committed turn back round is not argued with: the sensors would steer it off either way
    // along a wall and leave it driving straight on.
    if (recoveryTurn != 0.0f) return false;
    // Without a sensor script the road counts as clear.
    const Sensors* sensors = sensorScript.get();
    return sensors != nullptr && sensors->obstacleInPath;
}

// `plan` and `steeringYawDegrees` read this factor only with an obstacle in the path, so the 1
// returned without sensors does not alter the steering.
float AiCarContrtoller::turnmultiplyer() const {
    const Sensors* sensors = sensorScript.get();
    return sensors != nullptr ? sensors->turnmultiplyer : 1.0f;
}

void AiCarContrtoller::onCreate() {
    // Replaces whatever `rb` held before with the body on this car's own object.
    rb = getComponent<ds::RigidBody>();
    grounded = false;
    if (engineSounds.size() > 1) {
        // Silent until the first `audioControl` call decides from the car's slide.
        if (ds::AudioSource* skid = engineSounds[1].get()) skid->mute = true;
    }
    ds::RigidBody* body = rb.get();
    if (body != nullptr) {
        if (const ds::SceneObject* centre = CenterOfMass.get()) body->centerOfMass = centre->transform().localPosition();
    }
    std::vector<ds::Vec3> wheels;
    wheels.reserve(TireMeshes.size());
    for (const auto& tire : TireMeshes) {
        const ds::SceneObject* mesh = tire.get();
        // The wheel's place is read two levels above the mesh, so a mesh with a shorter parent
        // chain is left out.
        if (mesh == nullptr || mesh->parent() == nullptr || mesh->parent()->parent() == nullptr) continue;
        wheels.push_back(mesh->parent()->parent()->transform().localPosition());
    }
    // Worked out once here; wheels moved later do not shift it.
    centerOfMass_ground = AiCarForces::groundCentreOfMass(wheels);
    if (const GravityCustom* own = getComponent<GravityCustom>()) {
        VehicleGravity = own->gravity;
    } else {
        // Just the y part is kept, because `gravityShare` takes gravity as one signed number along
        // world up.
        VehicleGravity = ds::Physics::gravity(engine()).y;
    }
}

// Gathers the state, plans the whole step, then applies it. The plan has to come before the four
// logic methods, since they take their pushes from `m_plan` and compute nothing themselves.
void AiCarContrtoller::onPhysicsStep() {
    ds::RigidBody* body = rb.get();
    if (body == nullptr) return;
    const ds::Transform& own = transform();
    const ds::Quat rotation = own.rotation();
    // Kept in a field because the wheel spin, the skid sound and the frame's speed checks read it
    // until the next step.
    carVelocity = toCarSpace(body->velocity(), rotation);

    AiCarForces::StepState state;
    state.carVelocity = carVelocity;
    state.forward = rotation * ds::kForward;
    state.right = rotation * ds::kRight;
    state.up = rotation * ds::kUp;
    state.carPosition = own.position();
    if (const ds::SceneObject* target = TargetTransform.get()) state.targetPosition = target->transform().position();
    if (const ds::SceneObject* check = groundCheck.get()) state.groundCheckPosition = check->transform().position();
    if (const ds::SceneObject* at = fricAt.get()) state.fricAtPosition = at->transform().position();
    state.mass = body->mass;
    state.dt = engine().time().fixedDeltaTime();
    state.obstacleInPath = obstacleInPath();
    state.turnmultiplyer = turnmultiplyer();
    state.TurnAI = TurnAI;
    state.SpeedAI = SpeedAI;
    state.brakeAI = brakeAI;

    // The ray follows the car's own down axis rather than world down, so on a slope it still
    // measures straight out of the car's underside. Beyond `maxRayLength` the car counts as
    // airborne.
    hit = ds::Physics::raycast(engine(), state.groundCheckPosition, -state.up, maxRayLength);
    state.rayHit = static_cast<bool>(hit);

    m_plan = AiCarForces::plan(state, tuning());
    // These copies outlast the step: `audioControl` takes its pitch from `curveVelocity`, and
    // `onFrame` and `tireVisuals` steer by `desiredTurning`.
    curveVelocity = m_plan.curveVelocity;
    brakeInput = m_plan.brakeInput;
    speedValue = m_plan.speedValue;
    fricValue = m_plan.fricValue;
    desiredTurning = m_plan.desiredTurning;
    turnValue = m_plan.turnValue;

    if (m_plan.grounded) {
        accelarationLogic();
        turningLogic();
        frictionLogic();
        brakeLogic();
    }
    if (m_plan.angularDrag) body->angularDrag = *m_plan.angularDrag;
    grounded = m_plan.grounded;
    body->drag = m_plan.linearDrag;
    // Set again on every step, so a centre of mass assigned elsewhere is replaced at the next step
    // on the ground. In the air without a `CenterOfMass` object the last one stays.
    if (m_plan.groundCentreOfMass) {
        body->centerOfMass = centerOfMass_ground;
    } else if (const ds::SceneObject* centre = CenterOfMass.get()) {
        body->centerOfMass = centre->transform().localPosition();
    }
}

// Applies the planned drive, which is empty in the air or with the throttle in its dead zone.
// Called outside the physics step, it pushes the last plan once more; the same goes for the three
// methods below.
void AiCarContrtoller::accelarationLogic() {
    ds::RigidBody* body = rb.get();
    if (body != nullptr && m_plan.drive) body->addForceAtPosition(m_plan.drive->force, m_plan.drive->point);
}

// The torque is empty while the car stands, so it cannot turn on the spot.
void AiCarContrtoller::turningLogic() {
    ds::RigidBody* body = rb.get();
    if (body != nullptr && m_plan.torque) body->addTorque(*m_plan.torque);
}

// Acts at `fricAt`, not at the ground check point, so that object's placement decides how much the
// grip rolls or yaws the body.
void AiCarContrtoller::frictionLogic() {
    ds::RigidBody* body = rb.get();
    if (body != nullptr && m_plan.grip) body->addForceAtPosition(m_plan.grip->force, m_plan.grip->point);
}

// The plan has already pointed this force against the rolling direction.
void AiCarContrtoller::brakeLogic() {
    ds::RigidBody* body = rb.get();
    if (body != nullptr && m_plan.brake) body->addForceAtPosition(m_plan.brake->force, m_plan.brake->point);
}

void AiCarContrtoller::tireVisuals() {
    // At 30 m/s a call turns the wheel by 10 degrees; a negative speed spins it backwards.
    const float spin = carVelocity.z * kWheelSpinPerSpeed;
    for (const auto& tire : TireMeshes) {
        if (ds::SceneObject* mesh = tire.get()) mesh->transform().rotate(mesh->transform().right(), spin);
    }
    // Uses the same obstacle choice as the physics step, so the wheels point the way the torque
    // turns the car.
    const float yaw =
        AiCarForces::steeringYawDegrees(desiredTurning, TurnAngle, TurnAI, obstacleInPath(), turnmultiplyer());
    for (const auto& tire : TurnTires) {
        ds::SceneObject* mesh = tire.get();
        if (mesh == nullptr) continue;
        ds::Transform& t = mesh->transform();
        const ds::Vec3 euler = t.localEulerAngles();
        // Replaces only the yaw; the mesh keeps its current pitch and roll angles.
        const ds::Quat wanted = ds::quatFromEulerDegrees({euler.x, yaw, euler.z});
        // Covers a share of the remaining turn on each call: with `slerpTime` 0.2, a wheel going
        // from 0 to 30 degrees reaches 6, then 10.8.
        t.setLocalRotation(glm::slerp(t.localRotation(), wanted, slerpTime));
    }
}

// Sets mute and pitch on sources that exist; the size checks allow a car with fewer than three
// sounds.
void AiCarContrtoller::audioControl() {
    if (engineSounds.size() > 1) {
        if (ds::AudioSource* skid = engineSounds[1].get()) {
            skid->mute = !skidAudible(grounded, carVelocity.x, SkidEnable);
            skid->pitch = 1.0f;
        }
    }
    // `curveVelocity` is in hundreds of m/s, so 50 m/s reads the curve at 0.5. A curve value of
    // 0.8 there gives pitch 1.6, shared by the engine and its optional layer.
    const float pitch = 2.0f * engineCurve.evaluate(curveVelocity);
    if (!engineSounds.empty()) {
        if (ds::AudioSource* engineSound = engineSounds[0].get()) engineSound->pitch = pitch;
    }
    if (engineSounds.size() > 2) {
        if (ds::AudioSource* layer = engineSounds[2].get()) layer->pitch = pitch;
    }
}

// Holds only while `TargetTransform` refers to nothing; otherwise `onFrame` overwrites it with
// that object's position.
void AiCarContrtoller::SetTargetPosition(ds::Vec3 TargetPos) { targetPosition = TargetPos; }

// Derives the basic commands, then lets the recovery turn, the speed limit and the held brake
// override them in that order. The wheels and sounds go first, so they show the commands of the
// frame before.
void AiCarContrtoller::onFrame() {
    tireVisuals();
    audioControl();
    const ds::Transform& own = transform();
    if (const ds::SceneObject* target = TargetTransform.get()) targetPosition = target->transform().position();

    AiCarForces::FrameState state;
    state.carPosition = own.position();
    state.forward = own.forward();
    state.targetPosition = targetPosition;
    state.forwardSpeed = carVelocity.z;
    state.desiredTurning = desiredTurning;
    state.brakeAngle = brakeAngle;
    state.TurnAngle = TurnAngle;
    state.obstacleInPath = obstacleInPath();
    state.turnCurve = &turnCurve;
    // The present commands are passed in because `commands` may leave the throttle as it was.
    const AiCarForces::Commands commands =
        AiCarForces::commands(state, AiCarForces::Commands{TurnAI, SpeedAI, brakeAI});
    TurnAI = commands.TurnAI;
    SpeedAI = commands.SpeedAI;
    brakeAI = commands.brakeAI;
    if (recoveryTurn != 0.0f) {
        // Full lock to the committed side replaces the steering worked out from the target.
        TurnAI = recoveryTurn;
        // Slow enough to turn within the road.
        if (carVelocity.z > kTurnBackSpeed) {
            SpeedAI = 0.0f;
            brakeAI = -1.0f;
        }
    }
    // With a limit of 30, a car at 30.5 m/s coasts and one at 31.5 brakes. The default limit is
    // infinite, so neither test then passes.
    if (carVelocity.z > speedLimit) {
        SpeedAI = 0.0f;
        if (carVelocity.z > speedLimit + kBrakeOverLimit) brakeAI = -1.0f;
    }
    // Last, so that no earlier rule can put the throttle back on. The car is not driven backwards
    // by this, because `plan` gives no brake push at standstill.
    if (holdBrake) {
        SpeedAI = 0.0f;
        brakeAI = -1.0f;
    }
}

}  // namespace Torvane
