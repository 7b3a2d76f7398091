#include "platform/sdk/Analytics.h"

#include "platform/core/Log.h"

namespace ds {

namespace {

class DroppingAnalytics final : public Analytics {
public:
    void logEvent(std::string_view, std::string_view, std::int64_t) override {
        Log::warningOnce("analytics.none", "analytics: no sink installed; events are dropped");
    }
};

Analytics* g_installed = nullptr;

}  // namespace

Analytics::~Analytics() {
    if (g_installed == this) g_installed = nullptr;
}

Analytics& analytics() {
    if (g_installed != nullptr) return *g_installed;
    static DroppingAnalytics dropping;
    return dropping;
}

void installAnalytics(Analytics* sink) { g_installed = sink; }

}  // namespace ds
