#pragma once

#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

namespace ds {

/// Rotations as fields: read and written as Euler angles in degrees, [pitch, yaw, roll].
template <>
struct FieldTraits<Quat> {
    static constexpr FieldKind kind = FieldKind::Vector;
    static void read(const Quat& v, FieldReading& r) { r.vector = Vec4(eulerDegreesFromQuat(v), 0.0f); }
    static Status apply(Quat& v, const nlohmann::json& j, const SettingsContext&) {
        Vec3 degrees{0.0f};
        if (!detail::jsonIsNumberArray(j, 3, &degrees.x)) return detail::jsonError("[pitch, yaw, roll] in degrees", j);
        v = quatFromEulerDegrees(degrees);
        return okStatus();
    }
};

}  // namespace ds
