/*
 * Turns a rigid body's speed into a gear number and a km/h reading. The body is looked up once at
 * start; each physics step then stores its speed in m/s and picks the gear from the shift table,
 * and each frame converts the stored speed. The JSON code at the end loads and reports the table's
 * entries.
 */
#include "ai/GetReference.h"

#include <nlohmann/json.hpp>

#include "platform/core/SceneObject.h"
#include "platform/physics/RigidBody.h"

namespace Torvane {

DS_DEFINE_COMPONENT(GetReference, ds::Component)

namespace {
constexpr float kShiftUnit = 100.0f;  // ShiftAt is in hundreds of m/s
constexpr float kKmPerHourPerMps = 3.6f;
}  // namespace

void GetReference::describe(ds::TypeBuilder<GetReference>& t) {
    t.field("rb", &GetReference::rb)
        .field("CurrentSpeedMps", &GetReference::CurrentSpeedMps)
        .field("CurrentSpeedKmph", &GetReference::CurrentSpeedKmph)
        .field("currentGear", &GetReference::currentGear)
        .field("gearShifts", &GetReference::gearShifts);
}

// Entries must be in rising ShiftAt order, since the scan stops at the first threshold not
// reached. With entries {1, 0.1} and {2, 0.2} the thresholds are 10 and 20 m/s: 5 m/s gives gear
// 1, 15 gives 2 and 25 gives 3. An empty table returns `current`.
std::int32_t GetReference::gearFor(std::span<const GearShifts> shifts, float speedMps, std::int32_t current) {
    std::int32_t gear = current;
    for (std::size_t i = 0; i < shifts.size(); ++i) {
        const float threshold = kShiftUnit * shifts[i].ShiftAt;
        // At exactly zero speed this fails and the next branch breaks, so a standing car keeps its
        // gear.
        if (i == 0 && speedMps > 0.0f && speedMps < threshold) {
            gear = shifts[0].GearShiftNumber;
        } else if (speedMps < threshold) {
            break;
        } else {
            gear = shifts[i].GearShiftNumber + 1;
        }
    }
    return gear;
}

void GetReference::onStart() { rb = getComponent<ds::RigidBody>(); }

void GetReference::onPhysicsStep() {
    const ds::RigidBody* body = rb.get();
    if (body == nullptr) return;
    CurrentSpeedMps = glm::length(body->velocity());
    currentGear = gearFor(gearShifts, CurrentSpeedMps, currentGear);
}

void GetReference::onFrame() { CurrentSpeedKmph = CurrentSpeedMps * kKmPerHourPerMps; }

}  // namespace Torvane

namespace ds {

void FieldTraits<Torvane::GearShifts>::read(const Torvane::GearShifts& v, FieldReading& r) {
    r.vector = Vec4(static_cast<float>(v.GearShiftNumber), v.ShiftAt, 0.0f, 0.0f);
    r.vectorSize = 2;
}

Status FieldTraits<Torvane::GearShifts>::apply(Torvane::GearShifts& v, const nlohmann::json& j,
                                               const SettingsContext& context) {
    if (!j.is_object()) return detail::jsonError("{\"GearShiftNumber\": n, \"ShiftAt\": x}", j);
    // Built apart from `v`, so an error leaves `v` unchanged and an omitted key takes its default,
    // not the old value.
    Torvane::GearShifts made;
    for (const auto& [key, value] : j.items()) {
        Status status = okStatus();
        if (key == "GearShiftNumber") {
            status = FieldTraits<std::int32_t>::apply(made.GearShiftNumber, value, context);
        } else if (key == "ShiftAt") {
            status = FieldTraits<float>::apply(made.ShiftAt, value, context);
        } else {
            return Error{"unknown key '" + key + "'"};
        }
        if (!status.ok()) return Error{key + ": " + status.error().message};
    }
    v = made;
    return okStatus();
}

}  // namespace ds
