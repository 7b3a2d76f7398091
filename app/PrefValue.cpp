#include "app/PrefValue.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

namespace app {

ds::Result<PrefValue> parsePrefValue(std::string_view kind, std::string_view text) {
    PrefValue value;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (kind == "int") {
        value.kind = ds::PrefKind::Int;
        // A leading '+' is not accepted by from_chars; take it as people write it.
        if (!text.empty() && text.front() == '+') ++begin;
        const auto [ptr, ec] = std::from_chars(begin, end, value.intValue);
        if (ec == std::errc::result_out_of_range) {
            return ds::Error{fmt::format("'{}' is outside the 32-bit int range", text)};
        }
        if (ec != std::errc() || ptr != end || begin == end) return ds::Error{fmt::format("'{}' is not an int", text)};
        return value;
    }
    if (kind == "float") {
        value.kind = ds::PrefKind::Float;
        if (!text.empty() && text.front() == '+') ++begin;
        const auto [ptr, ec] = std::from_chars(begin, end, value.floatValue);
        if (ec == std::errc::result_out_of_range) {
            return ds::Error{fmt::format("'{}' is outside the 32-bit float range", text)};
        }
        if (ec != std::errc() || ptr != end || begin == end || !std::isfinite(value.floatValue)) {
            return ds::Error{fmt::format("'{}' is not a finite float", text)};
        }
        return value;
    }
    if (kind == "text") {
        value.kind = ds::PrefKind::Text;
        value.textValue = std::string(text);
        return value;
    }
    return ds::Error{fmt::format("unknown kind '{}' (int, float or text)", kind)};
}

void storePrefValue(ds::PrefStore& store, std::string_view key, const PrefValue& value) {
    switch (value.kind) {
    case ds::PrefKind::Int: store.setInt(key, value.intValue); break;
    case ds::PrefKind::Float: store.setFloat(key, value.floatValue); break;
    case ds::PrefKind::Text: store.setString(key, value.textValue); break;
    }
}

std::string_view prefKindName(ds::PrefKind kind) {
    switch (kind) {
    case ds::PrefKind::Int: return "int";
    case ds::PrefKind::Float: return "float";
    case ds::PrefKind::Text: return "text";
    }
    return "?";
}

std::string formatPrefEntry(const ds::PrefEntry& entry) {
    switch (entry.kind) {
    case ds::PrefKind::Int: return fmt::format("{}", std::get<std::int32_t>(entry.value));
    // fmt prints a float in the shortest form that reads back as the same float.
    case ds::PrefKind::Float: return fmt::format("{}", std::get<float>(entry.value));
    case ds::PrefKind::Text: return std::get<std::string>(entry.value);
    }
    return {};
}

}  // namespace app
