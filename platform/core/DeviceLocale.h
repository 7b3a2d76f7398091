#pragma once

#include <optional>
#include <string>

namespace ds {

/// The device's regional number format, as far as the game shows numbers.
class DeviceLocale {
public:
    /// The digit-group separator of the user's locale (LC_NUMERIC / LC_ALL / LANG), read once;
    /// "," when the locale defines none (the C and POSIX locales).
    static const std::string& groupSeparator();
    /// Replaces the separator (tests, or a settings choice); nullopt returns to the locale's.
    static void overrideGroupSeparator(std::optional<std::string> separator);
};

}  // namespace ds
