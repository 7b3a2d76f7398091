/*
 * Runs two asynchronous jobs from the start: a dependency check, whose answer is kept in
 * `dependencyStatus`, and a fetch of the remote values. Each fetch, from the start or from the
 * `FetchFireBase` operation, goes through `FetchDataAsync` and ends in `FetchComplete` on the main
 * thread. That method logs how the task ended, then acts on the SDK's own record of the last
 * fetch, and a recorded success leads on to activation.
 */
#include "services/Firebase_RemoteConfig.h"

#include <ctime>
#include <string>

#include <fmt/format.h>

#include "platform/core/Log.h"

namespace game {

namespace {

/// A moment in the platform's default date-and-time text (local time).
std::string dateTimeText(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    // The re-entrant form writes into our own `local`, not into a buffer shared with other
    // callers.
    localtime_r(&seconds, &local);
    // `tm` counts years from 1900 and months from 0: `tm_year` 124 with `tm_mon` 0 prints as
    // 2024-01.
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour, local.tm_min, local.tm_sec);
}

}  // namespace

DS_DEFINE_COMPONENT(Firebase_RemoteConfig, ds::Component)

void Firebase_RemoteConfig::describe(ds::TypeBuilder<Firebase_RemoteConfig>& t) {
    t.field("dependencyStatus", &Firebase_RemoteConfig::dependencyStatus)
        .operation("FetchFireBase", &Firebase_RemoteConfig::FetchFireBase)
        .operation("DisplayData", &Firebase_RemoteConfig::DisplayData);
}

void Firebase_RemoteConfig::onStart() {
    // The dependency check and the fetch run side by side; neither waits for the other.
    ds::remoteConfig(engine()).checkAndFixDependenciesAsync().continueWithOnMainThread(
        *this, [this](const ds::Task<ds::DependencyStatus>& task) {
            dependencyStatus = task.result();
            if (dependencyStatus == ds::DependencyStatus::Available) {
                InitializeFirebase();
            } else {
                const auto names = enumNames(dependencyStatus);
                // The status value doubles as an index into its names; one past the end of the
                // table is logged as "Unknown" instead of being read out of bounds.
                const auto index = static_cast<std::size_t>(dependencyStatus);
                ds::Log::error("Could not resolve all Firebase dependencies: {}",
                               index < names.size() ? names[index] : std::string_view("Unknown"));
            }
        });
    FetchDataAsync();
}

void Firebase_RemoteConfig::InitializeFirebase() { ds::Log::info("RemoteConfig configured and ready!"); }

void Firebase_RemoteConfig::FetchFireBase() { FetchDataAsync(); }

void Firebase_RemoteConfig::DisplayData() { ds::Log::info("Current Data:"); }

void Firebase_RemoteConfig::FetchDataAsync() {
    ds::Log::info("Fetching data...");
    ds::remoteConfig(engine()).fetchAsync(std::chrono::seconds(0)).continueWithOnMainThread(
        *this, [this](const ds::Task<ds::TaskDone>& task) { FetchComplete(task); });
}

void Firebase_RemoteConfig::FetchComplete(const ds::Task<ds::TaskDone>& task) {
    // These branches report and do not return: a cancelled or faulted task still reaches the
    // switch below, which goes by the recorded status and not by the task.
    if (task.isCanceled()) {
        ds::Log::info("Fetch canceled.");
    } else if (task.isFaulted()) {
        ds::Log::info("Fetch encountered an error.");
    } else if (task.status() == ds::TaskStatus::Completed) {
        ds::Log::info("Fetch completed successfully!");
    }
    ds::RemoteConfig& config = ds::remoteConfig(engine());
    const ds::ConfigInfo info = config.info();
    switch (info.lastFetchStatus) {
        case ds::LastFetchStatus::Success:
            config.activateAsync().continueWithOnMainThread(*this, [this](const ds::Task<bool>&) {
                // Asks for the info again once activation is done, as the copy taken above belongs
                // to the earlier moment.
                ds::Log::info("Remote data loaded and ready (last fetch time {}).",
                              dateTimeText(ds::remoteConfig(engine()).info().fetchTime));
            });
            break;
        case ds::LastFetchStatus::Failure:
            switch (info.lastFetchFailureReason) {
                case ds::FetchFailureReason::Throttled:
                    ds::Log::info("Fetch throttled until {}", dateTimeText(info.throttledEndTime));
                    break;
                case ds::FetchFailureReason::Error: ds::Log::info("Fetch failed for unknown reason"); break;
                // Logs no reason of its own.
                case ds::FetchFailureReason::Invalid: break;
            }
            break;
        case ds::LastFetchStatus::Pending: ds::Log::info("Latest Fetch call still pending."); break;
    }
}

}  // namespace game
