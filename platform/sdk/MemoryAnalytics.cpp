/*
 * Appends each event, copied into strings of its own, to a list in call order.
 */
#include "platform/sdk/MemoryAnalytics.h"

namespace ds {

void MemoryAnalytics::logEvent(std::string_view event, std::string_view parameter, std::int64_t value) {
    m_events.push_back(AnalyticsEvent{std::string(event), std::string(parameter), value});
}

}  // namespace ds
