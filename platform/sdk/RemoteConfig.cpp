/*
 * Imitates a remote configuration service whose results come from m_outcome and the engine's
 * network. Each call returns a task that ends after the configured number of frames. fetchAsync
 * also records the fetch information, whereas activation only counts calls.
 */
#include "platform/sdk/RemoteConfig.h"

#include <array>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/sdk/Network.h"

namespace ds {

namespace {
constexpr std::array<std::string_view, 8> kDependencyNames = {
    "Available",           "UnavailableDisabled",      "UnavailableInvalid",  "UnavailableMissing",
    "UnavailablePermission", "UnavailableUpdaterequired", "UnavailableUpdating", "UnavailableOther",
};

}  // namespace

// The argument only selects the overload by its type; its value is not used.
std::span<const std::string_view> enumNames(DependencyStatus) { return kDependencyNames; }

Task<DependencyStatus> OfflineRemoteConfig::checkAndFixDependenciesAsync() {
    return Task<DependencyStatus>::endingAfter(m_outcome.delayFrames, TaskStatus::Completed, m_outcome.dependencies);
}

// The task's status and the recorded fetch status are chosen separately: each uses its override if
// set, else the network. Offline with no overrides, the task is Faulted and the status Failure;
// setting fetchStatus alone to Success would still leave the task Faulted. Any status other than
// Success or Failure leaves the fetch time and failure reason as they were.
Task<TaskDone> OfflineRemoteConfig::fetchAsync(std::chrono::seconds /*cacheExpiration*/) {
    const bool online = network(*m_engine).reachability() != NetworkReachability::NotReachable;
    const TaskStatus task = m_outcome.fetchTask.value_or(online ? TaskStatus::Completed : TaskStatus::Faulted);
    const LastFetchStatus status = m_outcome.fetchStatus.value_or(online ? LastFetchStatus::Success : LastFetchStatus::Failure);
    // The information changes when the fetch ends; as nothing reads it before the continuation,
    // recording it now is the same from the game's side.
    const auto now = std::chrono::system_clock::now();
    m_info.lastFetchStatus = status;
    if (status == LastFetchStatus::Success) {
        m_info.fetchTime = now;
        m_info.lastFetchFailureReason = FetchFailureReason::Invalid;
    } else if (status == LastFetchStatus::Failure) {
        // The configured reason counts only when the status was set too; a failure that comes from
        // being offline is a plain Error.
        m_info.lastFetchFailureReason = m_outcome.fetchStatus ? m_outcome.failureReason
                                                              : FetchFailureReason::Error;
        // The end time is moved only for throttling: with throttleFor at 60 seconds it lies 60
        // seconds from now.
        if (m_info.lastFetchFailureReason == FetchFailureReason::Throttled) {
            m_info.throttledEndTime = now + m_outcome.throttleFor;
        }
    }
    return Task<TaskDone>::endingAfter(m_outcome.delayFrames, task);
}

// The task completes with the result false, and the count goes up at the call, not when the task
// ends.
Task<bool> OfflineRemoteConfig::activateAsync() {
    ++m_activateCount;
    return Task<bool>::endingAfter(m_outcome.delayFrames, TaskStatus::Completed, false);
}

// The offline service is made on the first request and owned by the engine's services. It is given
// the engine because fetchAsync looks up the network through it.
RemoteConfig& remoteConfig(Engine& engine) {
    if (RemoteConfig* installed = engine.services().find<RemoteConfig>()) return *installed;
    return engine.services().own<RemoteConfig>(std::make_unique<OfflineRemoteConfig>(engine));
}

void installRemoteConfig(Engine& engine, RemoteConfig* config) { engine.services().install(config); }

}  // namespace ds
