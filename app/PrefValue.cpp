/*
 * Turns preference values from command text into typed form and back. Parsing picks a number
 * reader by the kind word and fills the one field that matches the kind tag; storing and printing
 * then switch on that tag. The kind words printed are the same ones the parser accepts.
 */
#include "app/PrefValue.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

namespace app {

namespace {

/// The whole text as a number of type T; a leading '+' is taken as people write it.
template <class T>
ds::Result<T> parseWhole(std::string_view text, std::string_view kind) {
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // from_chars takes a leading '-' but not '+', so "+5" is read from the '5'. A lone "+" leaves
    // an empty range and is refused below.
    if (begin != end && *begin == '+') ++begin;
    T value{};
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // Tested before the syntax checks, so 2147483648 as an int is reported as out of range, not as
    // malformed.
    if (ec == std::errc::result_out_of_range) {
        return ds::Error{fmt::format("'{}' is outside the 32-bit {} range", text, kind)};
    }
    if constexpr (std::is_floating_point_v<T>) {
        // "12abc" parses as 12 but stops at the 'a', so ptr != end refuses it. from_chars also
        // accepts "inf" and "nan", which only the isfinite test catches.
        if (ec != std::errc() || ptr != end || begin == end || !std::isfinite(value)) {
            return ds::Error{fmt::format("'{}' is not a finite {}", text, kind)};
        }
    } else if (ec != std::errc() || ptr != end || begin == end) {
        return ds::Error{fmt::format("'{}' is not an {}", text, kind)};
    }
    return value;
}

}  // namespace

ds::Result<PrefValue> parsePrefValue(std::string_view kind, std::string_view text) {
    PrefValue value;
    if (kind == "int") {
        auto parsed = parseWhole<std::int32_t>(text, kind);
        if (!parsed.ok()) return parsed.error();
        value.kind = ds::PrefKind::Int;
        value.intValue = parsed.value();
        return value;
    }
    if (kind == "float") {
        auto parsed = parseWhole<float>(text, kind);
        if (!parsed.ok()) return parsed.error();
        value.kind = ds::PrefKind::Float;
        value.floatValue = parsed.value();
        return value;
    }
    if (kind == "text") {
        value.kind = ds::PrefKind::Text;
        value.textValue = std::string(text);
        return value;
    }
    return ds::Error{fmt::format("unknown kind '{}' (int, float or text)", kind)};
}

// Reads only the field that value.kind selects; the other two keep their defaults and are ignored.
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

// The entry's kind must match the type its value holds: std::get throws on a mismatch.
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
