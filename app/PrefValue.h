#pragma once

#include <string>
#include <string_view>

#include "platform/core/Result.h"
#include "platform/prefs/PrefStore.h"

namespace app {

/// A preference value as the command line and scripts write it: a kind word and the value's text.
struct PrefValue {
    ds::PrefKind kind = ds::PrefKind::Int;
    std::int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string textValue;
};

/// "int", "float" or "text" and a value that must parse as that kind whole: an int within 32 bits,
/// a finite float within its range. Anything else is refused with the reason.
ds::Result<PrefValue> parsePrefValue(std::string_view kind, std::string_view text);

/// Writes the value under `key`.
void storePrefValue(ds::PrefStore& store, std::string_view key, const PrefValue& value);

std::string_view prefKindName(ds::PrefKind kind);
/// Ints in decimal, floats in their shortest round-trip form, text as stored.
std::string formatPrefEntry(const ds::PrefEntry& entry);

}  // namespace app
