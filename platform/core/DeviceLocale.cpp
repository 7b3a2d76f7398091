#include "platform/core/DeviceLocale.h"

#include <langinfo.h>
#include <locale.h>

namespace ds {

namespace {

std::string localeSeparator() {
    // A locale object of our own: the process-wide C locale stays "C", so number parsing elsewhere
    // never changes with the user's settings.
    locale_t locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) return ",";
    const char* separator = nl_langinfo_l(THOUSEP, locale);
    std::string result = separator != nullptr ? separator : "";
    freelocale(locale);
    return result.empty() ? "," : result;
}

std::optional<std::string>& overrideSlot() {
    static std::optional<std::string> slot;
    return slot;
}

}  // namespace

const std::string& DeviceLocale::groupSeparator() {
    static const std::string fromLocale = localeSeparator();
    const auto& override = overrideSlot();
    return override ? *override : fromLocale;
}

void DeviceLocale::overrideGroupSeparator(std::optional<std::string> separator) {
    overrideSlot() = std::move(separator);
}

}  // namespace ds
