#pragma once

#include <cstdint>
#include <string_view>

namespace ds {

class Engine;

/// The analytics service: the game's predefined level events, each with the level parameter.
/// Every request logs one event; nothing refuses or merges a repeated one. Main thread only. The
/// app installs a sink (`installAnalytics`); game code reaches it through `analytics()`.
class Analytics {
public:
    static constexpr std::string_view kLevelStart = "level_start";  ///< a race level begins
    static constexpr std::string_view kLevelUp = "level_up";        ///< a level was completed
    static constexpr std::string_view kLevelEnd = "level_end";      ///< a level was failed
    static constexpr std::string_view kLevelParameter = "level";

    virtual ~Analytics() = default;

    /// One event with one integer parameter. Never fails the caller: a sink that cannot record
    /// says so in the log.
    virtual void logEvent(std::string_view event, std::string_view parameter, std::int64_t value) = 0;

    /// `level` is the track index within its map (0..5).
    void logLevelStart(int level) { logEvent(kLevelStart, kLevelParameter, level); }
    void logLevelUp(int level) { logEvent(kLevelUp, kLevelParameter, level); }
    void logLevelEnd(int level) { logEvent(kLevelEnd, kLevelParameter, level); }
};

/// The sink installed for `engine`. With none installed, events are dropped (said once in the log).
Analytics& analytics(Engine& engine);
/// Installs the sink `analytics(engine)` returns; the caller keeps ownership, and keeps the sink
/// alive while it is installed (or the engine lives). nullptr uninstalls.
void installAnalytics(Engine& engine, Analytics* sink);

}  // namespace ds
