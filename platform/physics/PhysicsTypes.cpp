/*
 * Gives joint settings their text form: the names of the motions, and the reading of a drive from
 * a JSON array or object. A drive is parsed into local values and assigned only at the end, so
 * rejected input leaves it as it was.
 */
#include "platform/physics/PhysicsTypes.h"

#include "platform/core/JsonExcerpt.h"
#include <array>

#include <nlohmann/json.hpp>

namespace ds {

std::span<const std::string_view> enumNames(JointMotion) {
    // Listed in enumerator order, so index 1 is Limited.
    static constexpr std::array<std::string_view, 3> names{"Locked", "Limited", "Free"};
    return names;
}

Status FieldTraits<JointDrive>::apply(JointDrive& v, const nlohmann::json& j, const SettingsContext&) {
    // Starting from the current values lets an object give only some keys: {"positionDamper": 5}
    // changes the damper and keeps the rest.
    float values[3] = {v.positionSpring, v.positionDamper, v.maximumForce};
    if (detail::jsonIsNumberArray(j, 3, values)) {
        // Nothing to do: the array filled the values in order.
    } else if (j.is_object()) {
        static constexpr std::array<const char*, 3> names{"positionSpring", "positionDamper", "maximumForce"};
        for (auto it = j.begin(); it != j.end(); ++it) {
            // An index of 3, one past the last name, means no match.
            std::size_t index = names.size();
            for (std::size_t n = 0; n < names.size(); ++n) {
                if (it.key() == names[n]) index = n;
            }
            if (index == names.size()) return Error{"unknown key '" + it.key() + "' in a joint drive"};
            if (!it.value().is_number()) return Error{it.key() + ": expected a number, got " + jsonExcerpt(it.value())};
            values[index] = it.value().get<float>();
        }
    } else {
        return detail::jsonError("[positionSpring, positionDamper, maximumForce] or an object of them", j);
    }
    v = JointDrive{values[0], values[1], values[2]};
    return okStatus();
}

}  // namespace ds
