/*
 * Resolves the engine's event sink through its service registry, falling back to an engine-owned
 * one that discards events.
 */
#include "platform/sdk/Analytics.h"

#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace ds {

namespace {

class DroppingAnalytics final : public Analytics {
public:
    void logEvent(std::string_view, std::string_view, std::int64_t) override {
        // Warned here rather than in analytics(), so fetching the sink without logging an event
        // stays silent.
        Log::warningOnce("analytics.none", "analytics: no sink installed; events are dropped");
    }
};

}  // namespace

Analytics& analytics(Engine& engine) {
    if (Analytics* installed = engine.services().find<Analytics>()) return *installed;
    return engine.services().own<Analytics>(std::make_unique<DroppingAnalytics>());
}

void installAnalytics(Engine& engine, Analytics* sink) { engine.services().install(sink); }

}  // namespace ds
