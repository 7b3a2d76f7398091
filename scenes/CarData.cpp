/*
 * Reads the JSON files that describe cars, refuses values outside their limits, and copies an
 * accepted garage car onto a scene object. CarRoster::load walks the files and hands each to
 * parseGarageCar or parseRivalTeam, which check the schema version before reading any other field.
 * Small helpers read one kind of field each and record failures in a JsonFields, so reading goes
 * on after a bad value and the parser turns the record into a result when it finishes. Nested
 * objects get a JsonFields of their own, whose failure is passed up to the parent.
 * GarageCar::applyTo relies on limits checked here, such as the rising rpm of the torque curve.
 */
#include "scenes/CarData.h"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/core/AnimationCurve.h"
#include "platform/core/JsonExcerpt.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/Autopilot.h"
#include "platform/vehicle/CarController.h"
#include "scenes/JsonFields.h"

namespace scenes {

namespace {

// The default format gives the shortest text that reads back as the same float, so 0.3f appears in
// a message as 0.3 and not as a long run of digits.
std::string shown(float v) { return fmt::format("{}", v); }

/// Reads the required number `key` into `value` and checks that it is above 0.
void positive(JsonFields& fields, std::string_view key, float& value) {
    fields.number(key, value, true);
    // Infinity passes the > 0 test, so isfinite is what refuses it. A failed check is only
    // recorded: the caller carries on and may still see 0 or a negative number in `value`.
    fields.check(std::isfinite(value) && value > 0.0f, key, "> 0", shown(value));
}

/// Reads the required number `key` into `value` and checks that it is a share, 0..1.
void share(JsonFields& fields, std::string_view key, float& value) {
    fields.number(key, value, true);
    // Both ends are allowed: 0 and 1 are valid shares.
    fields.check(value >= 0.0f && value <= 1.0f, key, "within 0..1", shown(value));
}

/// A nested object of required fields; `read` reads them, and unknown keys are refused.
template <class Read>
void section(JsonFields& parent, std::string_view key, Read read) {
    const nlohmann::json* value = parent.child(key, true);
    // Once the parent has failed, the nested object is not read, since the file is refused anyway.
    if (value == nullptr || parent.failed()) return;
    JsonFields fields(*value, parent.file(), parent.where(key));
    if (fields.isObject()) read(fields);
    // This runs even when the value is not an object, so that refusal reaches the parent too. The
    // nested message becomes the "got" part of the parent's own message, and the file-level finish
    // below takes that wrapping off again.
    if (ds::Status status = fields.finish(); !status.ok()) parent.check(false, key, "valid", status.error().message);
}

// The centre may lie anywhere, but a size of 0 on a single axis is enough to refuse the box: [1.8,
// 0, 4.2] fails on y.
void collider(JsonFields& fields, std::string_view key, ColliderBox& out) {
    section(fields, key, [&out](JsonFields& box) {
        box.vector3("center", out.center, true);
        box.vector3("size", out.size, true);
        box.check(out.size.x > 0.0f && out.size.y > 0.0f && out.size.z > 0.0f, "size", "> 0 on every axis",
                  fmt::format("[{}, {}, {}]", out.size.x, out.size.y, out.size.z));
    });
}

/// The version first, so a file of another layout is told as such, not as a list of odd keys.
ds::Status schema(JsonFields& top, int expected) {
    std::int32_t version = 0;
    top.integer("schemaVersion", version, true);
    // A missing or unreadable version ends here with its own message; otherwise the 0 set above
    // would be reported as a wrong version.
    if (top.failed()) return top.finish();
    if (version != expected) {
        return ds::Error{fmt::format("{}: schemaVersion: expected {}, got {}", top.file(), expected, version)};
    }
    // top.finish() must not be called on this path: the other keys have not been read yet, and
    // finish refuses the keys it does not know.
    return ds::okStatus();
}

/// JsonFields::check reports "must be valid, got <message>" for a nested refusal; pass the nested
/// message on as it stands, since it already names the file and the path.
ds::Status finish(JsonFields& top) {
    ds::Status status = top.finish();
    if (status.ok()) return status;
    const std::string& message = status.error().message;
    // This text has to match the wording JsonFields::check produces for the "valid" rule in
    // section. If the two drift apart, nothing is found and the message goes out with its wrapping
    // still on.
    const std::string marker = ": must be valid, got ";
    if (const auto at = message.find(marker); at != std::string::npos) return ds::Error{message.substr(at + marker.size())};
    return status;
}

}  // namespace

// Fills a fresh GarageCar field by field while `top` gathers the failures, and returns the car
// only if `top` finishes without one. A half-filled car therefore never reaches the caller.
ds::Result<GarageCar> parseGarageCar(const nlohmann::json& json, std::string_view fileName) {
    GarageCar car;
    JsonFields top(json, std::string(fileName), "");
    if (!top.isObject()) return top.finish().error();
    if (ds::Status s = schema(top, GarageCar::kSchemaVersion); !s.ok()) return s.error();
    top.text("name", car.name, true);
    top.integer("price", car.price, true);
    // A price of 0 is allowed and makes the car free.
    top.check(car.price >= 0, "price", ">= 0 coins", std::to_string(car.price));
    positive(top, "massKg", car.massKg);
    top.vector3("centerOfMass", car.centerOfMass, true);
    top.number("angularDrag", car.angularDrag, true);
    collider(top, "collider", car.collider);
    positive(top, "topSpeedKmh", car.topSpeedKmh);
    top.number("maxReverseSpeedKmh", car.maxReverseSpeedKmh, true);
    section(top, "engine", [&car](JsonFields& e) {
        const nlohmann::json* curve = e.child("torqueCurve", true);
        if (curve != nullptr) {
            // The order of the tests matters: each entry must be known to be an array of two
            // before p[0] and p[1] are looked at. One point alone is refused, as it gives no line
            // to follow.
            const bool pairs = curve->is_array() && curve->size() >= 2 &&
                               std::all_of(curve->begin(), curve->end(), [](const nlohmann::json& p) {
                                   return p.is_array() && p.size() == 2 && p[0].is_number() && p[1].is_number();
                               });
            e.check(pairs, "torqueCurve", "a list of two or more [rpm, N·m] pairs", ds::jsonExcerpt(*curve));
            if (pairs) {
                for (const nlohmann::json& p : *curve) car.torqueCurve.push_back({p[0].get<float>(), p[1].get<float>()});
                // Equal rpm is refused as well as falling rpm. applyTo divides by the rpm
                // difference of neighbouring points, so [[1000, 200], [1000, 250]] would divide by
                // 0 there.
                for (std::size_t i = 1; i < car.torqueCurve.size(); ++i) {
                    e.check(car.torqueCurve[i].rpm > car.torqueCurve[i - 1].rpm, "torqueCurve", "in rising rpm",
                            ds::jsonExcerpt(*curve));
                }
            }
        }
        e.number("idleRpm", car.idleRpm, true);
        e.number("redlineRpm", car.redlineRpm, true);
        e.number("upshiftRpm", car.upshiftRpm, true);
        e.number("downshiftRpm", car.downshiftRpm, true);
        // The limits form one chain: 0 < idle < downshift < upshift <= redline. Whichever link
        // breaks, the failure is reported under idleRpm with all four numbers in chain order.
        e.check(car.idleRpm > 0.0f && car.idleRpm < car.downshiftRpm && car.downshiftRpm < car.upshiftRpm &&
                    car.upshiftRpm <= car.redlineRpm,
                "idleRpm", "below downshiftRpm, below upshiftRpm, at most redlineRpm",
                fmt::format("{}, {}, {}, {}", car.idleRpm, car.downshiftRpm, car.upshiftRpm, car.redlineRpm));
        e.numbers("gearRatios", car.gearRatios, true);
        // The empty test is needed on its own, because all_of is true for an empty list.
        e.check(!car.gearRatios.empty() && std::all_of(car.gearRatios.begin(), car.gearRatios.end(),
                                                       [](float r) { return r > 0.0f; }),
                "gearRatios", "one or more ratios > 0", fmt::format("{} ratios", car.gearRatios.size()));
        positive(e, "reverseRatio", car.reverseRatio);
        positive(e, "finalDrive", car.finalDrive);
    });
    section(top, "brakes", [&car](JsonFields& b) {
        positive(b, "brakeForceN", car.brakeForceN);
        b.number("handbrakeForceN", car.handbrakeForceN, true);
    });
    section(top, "grip", [&car](JsonFields& g) {
        positive(g, "tyreFriction", car.tyreFriction);
        share(g, "handbrakeGrip", car.handbrakeGrip);
        g.number("rollingResistance", car.rollingResistance, true);
    });
    section(top, "suspension", [&car](JsonFields& s) {
        positive(s, "wheelRadius", car.wheelRadius);
        positive(s, "wheelbase", car.wheelbase);
        positive(s, "trackWidth", car.trackWidth);
        positive(s, "restLength", car.restLength);
        positive(s, "springNPerM", car.springNPerM);
        s.number("damperNsPerM", car.damperNsPerM, true);
        s.number("antiRollNPerM", car.antiRollNPerM, true);
    });
    section(top, "steering", [&car](JsonFields& s) {
        positive(s, "maxSteerAngle", car.maxSteerAngle);
        s.number("highSpeedSteerAngle", car.highSpeedSteerAngle, true);
        positive(s, "steerLimitSpeedKmh", car.steerLimitSpeedKmh);
        positive(s, "steerSpeed", car.steerSpeed);
    });
    section(top, "autopilot", [&car](JsonFields& a) {
        positive(a, "brakingMps2", car.autopilotBraking);
        positive(a, "cornerSpeedScale", car.autopilotCornerSpeedScale);
    });
    // Goes through the local finish and not top.finish(), so a bad value inside a section is
    // reported by its own path and not as an invalid section.
    if (ds::Status s = finish(top); !s.ok()) return s.error();
    return car;
}

// The sections record their failures in `top` until the end, while a bad rivals list or a bad
// rival returns at once, because each rival has its own JsonFields that `top` knows nothing about.
ds::Result<RivalTeam> parseRivalTeam(const nlohmann::json& json, std::string_view fileName) {
    RivalTeam team;
    JsonFields top(json, std::string(fileName), "");
    if (!top.isObject()) return top.finish().error();
    if (ds::Status s = schema(top, RivalTeam::kSchemaVersion); !s.ok()) return s.error();
    section(top, "build", [&team](JsonFields& b) {
        RivalTeam::Build& build = team.build;
        positive(b, "bodyMassKg", build.bodyMassKg);
        positive(b, "wheelMassKg", build.wheelMassKg);
        collider(b, "collider", build.collider);
        positive(b, "accelerationForce", build.accelerationForce);
        b.number("turnTorque", build.turnTorque, true);
        b.number("brakeForce", build.brakeForce, true);
        b.number("frictionForce", build.frictionForce, true);
        b.number("dragAmount", build.dragAmount, true);
        positive(b, "suspensionForce", build.suspensionForce);
        b.number("suspensionDamper", build.suspensionDamper, true);
        // Each wheel hangs on a joint drive, which holds its spring and damper to what the solver
        // carries for a wheel and body of these masses; a number past that would not be the one
        // that drives.
        if (build.bodyMassKg > 0.0f && build.wheelMassKg > 0.0f) {
            // The guard above keeps this from dividing by 0, since a mass that failed its check is
            // still in `build`. The lighter part dominates: a 1000 kg body and a 20 kg wheel give
            // 0.001 + 0.05 = 0.051 per kg, so changing the wheel mass moves both limits far more
            // than changing the body mass.
            const float inverseMass = 1.0f / build.bodyMassKg + 1.0f / build.wheelMassKg;
            const float stiffest = ds::JointDrive::stiffestSpring(inverseMass, ds::Time::kFixedDeltaTime);
            const float strongest = ds::JointDrive::strongestDamper(inverseMass, ds::Time::kFixedDeltaTime);
            // The comparison uses the exact limit; only the message rounds it to whole units.
            b.check(build.suspensionForce <= stiffest, "suspensionForce",
                    fmt::format("at most {:.0f} N/m, the stiffest the wheel joints carry at these masses", stiffest),
                    shown(build.suspensionForce));
            b.check(build.suspensionDamper <= strongest, "suspensionDamper",
                    fmt::format("at most {:.0f} N·s/m, the strongest the wheel joints carry at these masses", strongest),
                    shown(build.suspensionDamper));
        }
        b.number("wheelGap", build.wheelGap, true);
        b.number("groundRayReachM", build.groundRayReachM, true);
        b.check(build.groundRayReachM >= 0.0f && build.groundRayReachM <= 0.5f, "groundRayReachM", "within 0..0.5 m",
                shown(build.groundRayReachM));
        positive(b, "plannedBrakingMps2", build.plannedBrakingMps2);
        b.number("leadSeconds", build.leadSeconds, true);
        // 0 is allowed and leaves the rival's leadDistance as the only lead.
        b.check(build.leadSeconds >= 0.0f && build.leadSeconds <= 2.0f, "leadSeconds", "within 0..2 s",
                shown(build.leadSeconds));
    });
    if (const nlohmann::json* rivals = top.child("rivals", true)) {
        // The count must be exact: the loop below indexes both the JSON list and the fixed array
        // up to kRivalCount, and a shorter list would be read past its end.
        if (!rivals->is_array() || rivals->size() != RivalTeam::kRivalCount) {
            return ds::Error{fmt::format("{}: rivals: expected a list of {} rivals, got {}", fileName,
                                         RivalTeam::kRivalCount, ds::jsonExcerpt(*rivals))};
        }
        for (std::size_t i = 0; i < RivalTeam::kRivalCount; ++i) {
            // The index goes into the path, so a failure in the second entry is reported under
            // rivals[1].
            JsonFields r((*rivals)[i], std::string(fileName), fmt::format("rivals[{}]", i));
            RivalTeam::Rival& rival = team.rivals[i];
            if (r.isObject()) {
                r.text("name", rival.name, true);
                r.check(!rival.name.empty(), "name", "a name", "\"\"");
                r.number("topSpeed", rival.topSpeed, true);
                // 0 itself is refused, while exactly 80 passes.
                r.check(rival.topSpeed > 0.0f && rival.topSpeed <= 80.0f, "topSpeed", "within 0..80 m/s",
                        shown(rival.topSpeed));
                r.number("leadDistance", rival.leadDistance, true);
                r.check(rival.leadDistance >= 6.0f, "leadDistance", ">= 6 m", shown(rival.leadDistance));
                r.number("cornerSpeedScale", rival.cornerSpeedScale, true);
                // 1 means the course's own target speed; 0.5 halves it in the bends and 3 triples
                // it.
                r.check(rival.cornerSpeedScale >= 0.5f && rival.cornerSpeedScale <= 3.0f, "cornerSpeedScale",
                        "within 0.5..3", shown(rival.cornerSpeedScale));
            }
            if (ds::Status s = r.finish(); !s.ok()) return s.error();
        }
    }
    // Three of the spreads are fractions and lineOffsetM is in metres. A topSpeed spread of 0.03
    // on a 50 m/s rival amounts to 1.5 m/s. 0 is valid everywhere here and leaves that quality the
    // same for every seed.
    section(top, "seedSpread", [&team](JsonFields& s) {
        s.number("topSpeed", team.seedSpread.topSpeed, true);
        s.check(team.seedSpread.topSpeed >= 0.0f && team.seedSpread.topSpeed <= 0.03f, "topSpeed", "within 0..0.03",
                shown(team.seedSpread.topSpeed));
        share(s, "leadDistance", team.seedSpread.leadDistance);
        s.number("cornerSpeedScale", team.seedSpread.cornerSpeedScale, true);
        s.check(team.seedSpread.cornerSpeedScale >= 0.0f && team.seedSpread.cornerSpeedScale <= 0.03f,
                "cornerSpeedScale", "within 0..0.03", shown(team.seedSpread.cornerSpeedScale));
        s.number("lineOffsetM", team.seedSpread.lineOffsetM, true);
        s.check(team.seedSpread.lineOffsetM >= 0.0f && team.seedSpread.lineOffsetM <= 3.0f, "lineOffsetM",
                "within 0..3 m", shown(team.seedSpread.lineOffsetM));
    });
    if (ds::Status s = finish(top); !s.ok()) return s.error();
    return team;
}

// All or nothing: the first file that cannot be read or parsed ends the load with its error, and
// no partial roster is returned. The garage cars come first, then the maps in kMapNames order, so
// a position in `rivals` is the map index that AiCarTemplate::shippedTeam takes.
ds::Result<CarRoster> CarRoster::load(const std::filesystem::path& dataDir) {
    CarRoster roster;
    for (std::size_t i = 0; i < kGarageCarCount; ++i) {
        const std::filesystem::path file = dataDir / "cars" / fmt::format("car{}.json", i);
        auto json = JsonFields::readFile(file);
        if (!json.ok()) return json.error();
        auto car = parseGarageCar(json.value(), file.string());
        if (!car.ok()) return JsonFields::lineError(car.error().message);
        roster.garage[i] = std::move(car).value();
    }
    for (std::size_t m = 0; m < kMapNames.size(); ++m) {
        const std::filesystem::path file = dataDir / "cars" / fmt::format("rivals_{}.json", kMapNames[m]);
        auto json = JsonFields::readFile(file);
        if (!json.ok()) return json.error();
        auto team = parseRivalTeam(json.value(), file.string());
        if (!team.ok()) return JsonFields::lineError(team.error().message);
        roster.rivals[m] = std::move(team).value();
    }
    return roster;
}

// Overwrites the settings of whichever components the car has and skips a missing body or collider
// without an error. It checks nothing itself and counts on numbers that passed parseGarageCar.
void GarageCar::applyTo(ds::SceneObject& car) const {
    if (auto* body = car.getComponent<ds::RigidBody>()) {
        body->mass = massKg;
        body->angularDrag = angularDrag;
        body->centerOfMass = centerOfMass;
    }
    if (auto* box = car.getComponent<ds::BoxCollider>()) {
        box->center = collider.center;
        box->size = collider.size;
    }
    auto* controller = car.getComponent<ds::CarController>();
    // A car without a controller stops here, so its autopilot is left untouched as well.
    if (controller == nullptr) return;
    controller->maxForwardSpeedKmh = topSpeedKmh;
    controller->maxReverseSpeedKmh = maxReverseSpeedKmh;
    // Straight lines between the points: what the file says, without overshoot between them.
    std::vector<ds::CurveKey> keys;
    for (std::size_t i = 0; i < torqueCurve.size(); ++i) {
        // Newton metres per rpm between two neighbouring points: from (1000, 200) to (3000, 300)
        // it is 100 / 2000 = 0.05.
        const auto slope = [this](std::size_t a, std::size_t b) {
            return (torqueCurve[b].torqueNm - torqueCurve[a].torqueNm) / (torqueCurve[b].rpm - torqueCurve[a].rpm);
        };
        // Each key takes the slope of the line before it and of the line after it, so the curve
        // may bend sharply at a point. With (6000, 240) as a third point, the middle key gets 0.05
        // in and -60 / 3000 = -0.02 out. The outer sides of the first and last keys have no
        // neighbour and get 0.
        const float in = i > 0 ? slope(i - 1, i) : 0.0f;
        const float out = i + 1 < torqueCurve.size() ? slope(i, i + 1) : 0.0f;
        keys.push_back({torqueCurve[i].rpm, torqueCurve[i].torqueNm, in, out});
    }
    controller->engineTorqueCurve = ds::AnimationCurve(std::move(keys));
    controller->idleRpm = idleRpm;
    controller->redlineRpm = redlineRpm;
    controller->upshiftRpm = upshiftRpm;
    controller->downshiftRpm = downshiftRpm;
    controller->gearRatios = gearRatios;
    controller->reverseRatio = reverseRatio;
    controller->finalDrive = finalDrive;
    controller->brakeForce = brakeForceN;
    controller->handbrakeForce = handbrakeForceN;
    controller->tyreFriction = tyreFriction;
    controller->handbrakeGrip = handbrakeGrip;
    controller->rollingResistance = rollingResistance;
    controller->wheelRadius = wheelRadius;
    const float x = 0.5f * trackWidth;
    const float z = 0.5f * wheelbase;
    // The order is front left, front right, rear left, rear right, with x to the right and z
    // forward. A trackWidth of 1.6 and a wheelbase of 2.6 put the front left wheel at (-0.8, 0,
    // 1.3), so the anchors are centred on the car's origin.
    controller->wheelAnchors = {{-x, 0.0f, z}, {x, 0.0f, z}, {-x, 0.0f, -z}, {x, 0.0f, -z}};
    controller->suspensionRestLength = restLength;
    controller->suspensionSpring = springNPerM;
    controller->suspensionDamper = damperNsPerM;
    controller->antiRollStiffness = antiRollNPerM;
    controller->maxSteerAngle = maxSteerAngle;
    controller->highSpeedSteerAngle = highSpeedSteerAngle;
    controller->steerLimitSpeedKmh = steerLimitSpeedKmh;
    controller->steerSpeed = steerSpeed;
    // The autopilot is optional: a car without one still gets all of the settings above.
    if (auto* pilot = car.getComponent<ds::Autopilot>()) {
        pilot->comfortableDeceleration = autopilotBraking;
        pilot->cornerSpeedScale = autopilotCornerSpeedScale;
    }
}

}  // namespace scenes
