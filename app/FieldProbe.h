#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/core/Result.h"

namespace ds {
class Engine;
}

namespace app {

/// How close a number must be to what a script expects.
inline constexpr double kNumberTolerance = 1e-4;

/// Numbers as scripts write them: the whole word, an optional leading '+'.
std::optional<std::int64_t> parseInt(std::string_view text);
std::optional<double> parseNumber(std::string_view text);

/// TYPE.FIELD, TYPE.FIELD[i], TYPE.FIELD.SUBFIELD: a field of the single active component of TYPE,
/// following component references from field to field.
struct FieldPath {
    std::string type;
    struct Step {
        std::string field;
        std::optional<std::size_t> index;
    };
    std::vector<Step> steps;
};

ds::Result<FieldPath> parseFieldPath(std::string_view text);

/// What a field expectation found: a reading to compare, or why there is none. A script error
/// (unknown type or field) stops the script; a missing component is just an unmet expectation.
struct Probe {
    bool scriptError = false;
    bool found = false;
    std::string problem;
    ds::FieldReading reading;
};

/// Reads the field; a reference to a component reads as that component's main field (a label's text).
Probe probeField(const ds::Engine& engine, const FieldPath& path);

/// The reading as an expectation is written: active/inactive for objects, text unquoted.
std::string readingAsWritten(const ds::FieldReading& reading);
/// Numbers within 1e-4, texts exactly, objects as active/inactive, enums by name or number.
bool readingMatches(const ds::FieldReading& reading, const std::string& expected);

}  // namespace app
