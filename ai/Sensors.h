#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/RaycastHit.h"

namespace ds {
class SceneObject;
}

namespace Torvane {

/// One obstacle ray of a car: from its point along the point's forward axis.
struct Sensor {
    float weight = 0.0f;     ///< 1 when the last ray hit a collider that counts
    ds::Ref<ds::SceneObject> sensorPoint;
    float direction = 0.0f;  ///< -1 left, 0 centre, +1 right: the sign of the point's local x
    ds::RaycastHit hit;
};

/// The AI car's forward obstacle rays. Every physics step it casts them and tells the controller
/// whether something is in the way (`obstacleInPath`) and which way to steer round it
/// (`turnmultiplyer`).
class Sensors : public ds::Component {
    DS_COMPONENT(Sensors)
public:
    std::vector<Sensor> sensorArray;  ///< at least two; entry 1 decides a head-on case
    float turnmultiplyer = 1.0f;
    float sensorLength = 0.0f;        ///< m
    float SensorTurnAmount = 0.0f;
    bool obstacleInPath = false;
    float ObstacleAngle = 0.0f;
    std::string IgnoreSensorTag;

    /// What the sensors conclude from their entries' weights, directions and entry 1's hit normal.
    struct Reading {
        bool obstacleInPath = false;
        float SensorTurnAmount = 0.0f;
        float ObstacleAngle = 0.0f;
        float turnmultiplyer = 1.0f;
    };
    /// Steps 2 to 5 of the sensing: `right` is the car's right axis, `previous` the values before.
    static Reading conclude(std::span<const Sensor> sensors, const ds::Vec3& right, const Reading& previous);
    /// The side of a sensor point at local x: the sign, 0 when exactly 0.
    static float sideOf(float localX);

    static void describe(ds::TypeBuilder<Sensors>& t);

protected:
    void onPhysicsStep() override;

private:
    bool IsobstacleInPath() const;
    float SensorValue(std::span<const Sensor> sensors) const;
};

}  // namespace Torvane

namespace ds {
/// A sensor in data names its point: {"sensorPoint": "Car/SensorL"}; read as that object.
template <>
struct FieldTraits<Torvane::Sensor> {
    static constexpr FieldKind kind = FieldKind::ObjectRef;
    static void read(const Torvane::Sensor& v, FieldReading& r);
    static Status apply(Torvane::Sensor& v, const nlohmann::json& j, const SettingsContext& context);
};
}  // namespace ds
