#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

namespace game {

/// The swatch colours of one car's paint buttons, one per paint item.
struct CarColors {
    std::vector<ds::Color> carColors;
};

/// The light-colour swatches of one car, one per light item.
struct CarLightColors {
    std::vector<ds::Color> carLightColors;
};

namespace detail {
/// Reads `{"<member>": [[r,g,b,a], ...]}` or a bare list of colours.
ds::Status applyColorRecord(std::vector<ds::Color>& colors, const char* member, const nlohmann::json& j,
                            const ds::SettingsContext& context);
}  // namespace detail

}  // namespace game

template <>
struct ds::FieldTraits<game::CarColors> {
    static constexpr FieldKind kind = FieldKind::List;
    static void read(const game::CarColors& v, FieldReading& r) { r.count = v.carColors.size(); }
    static Status apply(game::CarColors& v, const nlohmann::json& j, const SettingsContext& context) {
        return game::detail::applyColorRecord(v.carColors, "carColors", j, context);
    }
};

template <>
struct ds::FieldTraits<game::CarLightColors> {
    static constexpr FieldKind kind = FieldKind::List;
    static void read(const game::CarLightColors& v, FieldReading& r) { r.count = v.carLightColors.size(); }
    static Status apply(game::CarLightColors& v, const nlohmann::json& j, const SettingsContext& context) {
        return game::detail::applyColorRecord(v.carLightColors, "carLightColors", j, context);
    }
};
