#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/Component.h"

namespace ds {
class RigidBody;
}

namespace Torvane {

/// One gear of a readout: its number and the speed, in units of 100 m/s, at which the next one
/// takes over.
struct GearShifts {
    std::int32_t GearShiftNumber = 0;
    float ShiftAt = 0.0f;
};

/// A car's speed and gear readout for authoring: m/s every physics step, km/h every frame, and the
/// gear that the speed has reached on the `gearShifts` table.
class GetReference : public ds::Component {
    DS_COMPONENT(GetReference)
public:
    ds::Ref<ds::RigidBody> rb;
    float CurrentSpeedMps = 0.0f;
    float CurrentSpeedKmph = 0.0f;
    std::int32_t currentGear = 0;
    std::vector<GearShifts> gearShifts;  ///< ascending thresholds, numbered 1, 2, …

    /// The gear at `speedMps` on `shifts`; at 0 m/s the gear stays `current`.
    static std::int32_t gearFor(std::span<const GearShifts> shifts, float speedMps, std::int32_t current);

    static void describe(ds::TypeBuilder<GetReference>& t);

protected:
    void onStart() override;
    void onPhysicsStep() override;
    void onFrame() override;
};

}  // namespace Torvane

namespace ds {
/// A gear entry in data: {"GearShiftNumber": 1, "ShiftAt": 0.1}; read as the pair (number, ShiftAt).
template <>
struct FieldTraits<Torvane::GearShifts> {
    static constexpr FieldKind kind = FieldKind::Vector;
    static void read(const Torvane::GearShifts& v, FieldReading& r);
    static Status apply(Torvane::GearShifts& v, const nlohmann::json& j, const SettingsContext& context);
};
}  // namespace ds
