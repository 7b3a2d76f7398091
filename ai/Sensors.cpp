/*
 * Casts one ray per sensor point on each physics step and gives the sensor a weight of 1 for an
 * obstacle or 0 for a clear path. The weights, multiplied by each point's side, are summed into a
 * turn amount whose sign sets the turn multiplier. When the sum cancels out although something was
 * hit, the surface normal seen by entry 1 picks the side instead. The results stay in the
 * component's fields, and the old values feed the next conclusion. The code at the end reads and
 * writes a sensor in data by its point alone.
 */
#include "ai/Sensors.h"

#include <nlohmann/json.hpp>

#include "platform/core/SceneObject.h"
#include "platform/physics/Physics.h"

namespace Torvane {

DS_DEFINE_COMPONENT(Sensors, ds::Component)

namespace {
// A hit surface whose normal points up more than this (about 45°) is ground.
constexpr float kGroundNormalY = 0.7f;
}  // namespace

void Sensors::describe(ds::TypeBuilder<Sensors>& t) {
    t.field("sensorArray", &Sensors::sensorArray)
        .field("turnmultiplyer", &Sensors::turnmultiplyer)
        .field("sensorLength", &Sensors::sensorLength)
        .field("SensorTurnAmount", &Sensors::SensorTurnAmount)
        .field("obstacleInPath", &Sensors::obstacleInPath)
        .field("ObstacleAngle", &Sensors::ObstacleAngle)
        .field("IgnoreSensorTag", &Sensors::IgnoreSensorTag);
}

float Sensors::sideOf(float localX) {
    if (localX > 0.0f) return 1.0f;
    if (localX < 0.0f) return -1.0f;
    return 0.0f;
}

bool Sensors::IsobstacleInPath() const {
    for (const Sensor& s : sensorArray) {
        // The exact comparison works because onPhysicsStep assigns weights of exactly 0 or 1.
        if (s.weight == 1.0f) return true;
    }
    return false;
}

float Sensors::SensorValue(std::span<const Sensor> sensors) const {
    float sum = 0.0f;
    for (const Sensor& s : sensors) sum += s.weight * s.direction;
    return sum;
}

Sensors::Reading Sensors::conclude(std::span<const Sensor> sensors, const ds::Vec3& right, const Reading& previous) {
    // Starting from the previous values matters in two cases: ObstacleAngle changes only in the
    // head-on branch, and a head-on hit with an angle of exactly 0 keeps the last turn direction
    // instead of flipping.
    Reading r = previous;
    r.obstacleInPath = false;
    r.SensorTurnAmount = 0.0f;
    for (const Sensor& s : sensors) {
        if (s.weight == 1.0f) r.obstacleInPath = true;
        r.SensorTurnAmount += s.weight * s.direction;
    }
    // Hits on the left and right give -1 + 1 = 0, and a lone centre hit gives 1 * 0 = 0, so the
    // sum alone can't choose a side.
    if (r.SensorTurnAmount == 0.0f && r.obstacleInPath) {
        // Head on (or balanced hits): turn toward the side the obstacle's surface faces.
        const ds::Vec3 normal = sensors.size() > 1 ? sensors[1].hit.normal : ds::Vec3(0.0f);
        // Positive when the surface faces the car's right; the multiplier is then -1, the same as
        // for a single hit on the left.
        r.ObstacleAngle = glm::dot(normal, right);
        if (r.ObstacleAngle > 0.0f) {
            r.turnmultiplyer = -1.0f;
        } else if (r.ObstacleAngle < 0.0f) {
            r.turnmultiplyer = 1.0f;
        }
    } else {
        // A left hit sums to -1 and gives -1, a right hit gives 1, and a clear path sums to 0 and
        // also gives 1.
        r.turnmultiplyer = r.SensorTurnAmount >= 0.0f ? 1.0f : -1.0f;
    }
    return r;
}

void Sensors::onPhysicsStep() {
    for (Sensor& s : sensorArray) {
        const ds::SceneObject* point = s.sensorPoint.get();
        if (point == nullptr) {
            // Weight 0 takes the entry out of the sums, so its old direction has no effect.
            s.weight = 0.0f;
            s.hit = ds::RaycastHit{};
            continue;
        }
        const ds::Transform& t = point->transform();
        s.direction = sideOf(t.localPosition().x);
        s.hit = ds::Physics::raycast(engine(), t.position(), t.forward(), sensorLength);
        const ds::Collider* collider = s.hit.collider.get();
        // Road rising ahead, or the nose dipping at speed, puts the ground in a ray's way: a surface
        // that faces up is driven over, not steered round.
        const bool ground = s.hit.normal.y > kGroundNormalY;
        // The null test must stand before compareTag, which is called through the pointer. A wall
        // has a normal y of 0 and counts; a 30° slope has about 0.87 and is ignored.
        s.weight = s.hit && collider != nullptr && !ground && !collider->compareTag(IgnoreSensorTag) ? 1.0f : 0.0f;
    }
    // Taken before the fields are overwritten below, since conclude needs the last step's values.
    const Reading previous{obstacleInPath, SensorTurnAmount, ObstacleAngle, turnmultiplyer};
    const Reading r = conclude(sensorArray, transform().right(), previous);
    obstacleInPath = IsobstacleInPath();
    SensorTurnAmount = SensorValue(sensorArray);
    ObstacleAngle = r.ObstacleAngle;
    turnmultiplyer = r.turnmultiplyer;
}

}  // namespace Torvane

namespace ds {

void FieldTraits<Torvane::Sensor>::read(const Torvane::Sensor& v, FieldReading& r) { r.object = v.sensorPoint.get(); }

Status FieldTraits<Torvane::Sensor>::apply(Torvane::Sensor& v, const nlohmann::json& j,
                                           const SettingsContext& context) {
    if (!j.is_object()) return detail::jsonError("{\"sensorPoint\": path}", j);
    // Filled separately so that an error leaves v as it was. On success weight, direction and hit
    // return to their defaults, and an empty object gives a sensor without a point.
    Torvane::Sensor made;
    for (const auto& [key, value] : j.items()) {
        if (key != "sensorPoint") return Error{"unknown key '" + key + "'"};
        Status status = FieldTraits<Ref<SceneObject>>::apply(made.sensorPoint, value, context);
        if (!status.ok()) return Error{key + ": " + status.error().message};
    }
    v = made;
    return okStatus();
}

}  // namespace ds
