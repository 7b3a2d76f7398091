#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Math.h"
#include "platform/core/Result.h"

namespace ds {
class SceneObject;
}

namespace scenes {

/// A car's box collider, in the car's own frame.
struct ColliderBox {
    ds::Vec3 center{0.0f};
    ds::Vec3 size{0.0f};
};

/// One car of the garage roster as `data/cars/car<N>.json` gives it: its price and everything that
/// makes it drive. Every field is required, so a car never silently drives on a number that lives
/// only in code.
struct GarageCar {
    static constexpr int kSchemaVersion = 1;

    struct TorquePoint {
        float rpm = 0.0f;
        float torqueNm = 0.0f;
    };

    std::string name;
    std::int32_t price = 0;  ///< coins
    float massKg = 0.0f;
    ds::Vec3 centerOfMass{0.0f};
    float angularDrag = 0.0f;
    ColliderBox collider;
    float topSpeedKmh = 0.0f;
    float maxReverseSpeedKmh = 0.0f;
    // Engine and gearbox.
    std::vector<TorquePoint> torqueCurve;  ///< rising rpm
    float idleRpm = 0.0f;
    float redlineRpm = 0.0f;
    float upshiftRpm = 0.0f;
    float downshiftRpm = 0.0f;
    std::vector<float> gearRatios;
    float reverseRatio = 0.0f;
    float finalDrive = 0.0f;
    // Brakes.
    float brakeForceN = 0.0f;
    float handbrakeForceN = 0.0f;
    // Grip.
    float tyreFriction = 0.0f;
    float handbrakeGrip = 0.0f;
    float rollingResistance = 0.0f;
    // Suspension.
    float wheelRadius = 0.0f;
    float wheelbase = 0.0f;    ///< m between the axles
    float trackWidth = 0.0f;   ///< m between the left and right wheels
    float restLength = 0.0f;
    float springNPerM = 0.0f;
    float damperNsPerM = 0.0f;
    float antiRollNPerM = 0.0f;
    // Steering.
    float maxSteerAngle = 0.0f;
    float highSpeedSteerAngle = 0.0f;
    float steerLimitSpeedKmh = 0.0f;
    float steerSpeed = 0.0f;
    // How hard the autopilot may drive it: the deceleration it brakes for (m/s²) and how much
    // faster than the course's planned bend speeds its grip lets it corner.
    float autopilotBraking = 0.0f;
    float autopilotCornerSpeedScale = 0.0f;

    /// Puts the numbers on a car built by PlayerCarTemplate (its body, collider and controller).
    void applyTo(ds::SceneObject& car) const;
};

/// The computer cars of one map as `data/cars/rivals_<map>.json` gives them: one build for the
/// map's rivals, and each rival's name and pace. The seed varies each rival's skill within
/// `seedSpread`, so different seeds give different races and the same seed the same race.
struct RivalTeam {
    static constexpr int kSchemaVersion = 1;
    static constexpr std::size_t kRivalCount = 3;

    struct Build {
        float bodyMassKg = 0.0f;
        float wheelMassKg = 0.0f;
        ColliderBox collider;
        float accelerationForce = 0.0f;
        float turnTorque = 0.0f;
        float brakeForce = 0.0f;
        float frictionForce = 0.0f;
        float dragAmount = 0.0f;
        float suspensionForce = 0.0f;
        float suspensionDamper = 0.0f;
        float wheelGap = 0.0f;  ///< m from the body's edge to each wheel
        /// m the ground ray reaches past the bottom of the wheels: the give before a car counts as
        /// airborne and loses its drive, steering and grip.
        float groundRayReachM = 0.0f;
        float plannedBrakingMps2 = 0.0f;  ///< the deceleration the drivers count on before a bend
        float leadSeconds = 0.0f;  ///< s of its speed a driver's target runs ahead at least
    };
    /// One rival, in start-slot order.
    struct Rival {
        std::string name;
        float topSpeed = 0.0f;      ///< m/s
        float leadDistance = 0.0f;  ///< m its target runs ahead of it: shorter brakes later
        float cornerSpeedScale = 0.0f;  ///< × the course's target speed through the bends
    };
    /// Fractions (top speed, lead distance, corner speed) and metres (line offset) the seed may move
    /// each rival.
    struct Spread {
        float topSpeed = 0.0f;
        float leadDistance = 0.0f;
        float cornerSpeedScale = 0.0f;
        float lineOffsetM = 0.0f;
    };

    Build build;
    std::array<Rival, kRivalCount> rivals;
    Spread seedSpread;
};

/// The cars of `data/cars`: the garage roster (car0.json .. car5.json) and the rivals of each map.
struct CarRoster {
    static constexpr std::size_t kGarageCarCount = 6;
    static constexpr std::array<std::string_view, 3> kMapNames = {"forest", "desert", "snow"};

    std::array<GarageCar, kGarageCarCount> garage;
    std::array<RivalTeam, 3> rivals;

    static ds::Result<CarRoster> load(const std::filesystem::path& dataDir);
};

ds::Result<GarageCar> parseGarageCar(const nlohmann::json& json, std::string_view file);
ds::Result<RivalTeam> parseRivalTeam(const nlohmann::json& json, std::string_view file);

}  // namespace scenes
