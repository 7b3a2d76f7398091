#pragma once

#include <string>
#include <vector>

#include "platform/sdk/Analytics.h"

namespace ds {

/// One recorded analytics event.
struct AnalyticsEvent {
    std::string event;
    std::string parameter;
    std::int64_t value = 0;
    friend bool operator==(const AnalyticsEvent&, const AnalyticsEvent&) = default;
};

/// Keeps the events in memory, for tests and scripts.
class MemoryAnalytics final : public Analytics {
public:
    void logEvent(std::string_view event, std::string_view parameter, std::int64_t value) override;
    const std::vector<AnalyticsEvent>& events() const { return m_events; }
    void clear() { m_events.clear(); }

private:
    std::vector<AnalyticsEvent> m_events;
};

}  // namespace ds
