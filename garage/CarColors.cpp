/*
 * Reads a colour list from JSON for both swatch structs, which differ only in the member name they
 * pass.
 */
#include "garage/CarColors.h"

#include <nlohmann/json.hpp>

namespace game::detail {

ds::Status applyColorRecord(std::vector<ds::Color>& colors, const char* member, const nlohmann::json& j,
                            const ds::SettingsContext& context) {
    const nlohmann::json* list = &j;
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            // Checked before the lookup, so a misspelt key is reported by its own name; both key
            // errors return before `colors` is touched.
            if (it.key() != member) return ds::Error{std::string("unknown key '") + it.key() + "' (" + member + ")"};
        }
        const auto found = j.find(member);
        if (found == j.end()) return ds::Error{std::string("expected {\"") + member + "\": [...]}"};
        list = &*found;
    }
    ds::Status status = ds::FieldTraits<std::vector<ds::Color>>::apply(colors, *list, context);
    // Only the object form adds the member name to the message.
    if (!status.ok() && j.is_object()) return ds::Error{std::string(member) + ": " + status.error().message};
    return status;
}

}  // namespace game::detail
