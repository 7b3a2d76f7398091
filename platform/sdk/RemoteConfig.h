#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string_view>

#include "platform/sdk/Task.h"

namespace ds {

class Engine;

/// Whether the remote-configuration SDK can run on this device, or why not.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther,
};
std::span<const std::string_view> enumNames(DependencyStatus);

enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { Invalid, Throttled, Error };

/// What the SDK knows about the last fetch.
struct ConfigInfo {
    LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;
    FetchFailureReason lastFetchFailureReason = FetchFailureReason::Invalid;
    std::chrono::system_clock::time_point throttledEndTime{};  ///< end of a throttling period
    std::chrono::system_clock::time_point fetchTime{};         ///< last successful fetch
};

/// The remote-configuration SDK as the game uses it. Every result arrives asynchronously; see Task.
class RemoteConfig {
public:
    virtual ~RemoteConfig() = default;
    virtual Task<DependencyStatus> checkAndFixDependenciesAsync() = 0;
    /// Fetches on the default instance; a zero expiry always asks the server.
    virtual Task<TaskDone> fetchAsync(std::chrono::seconds cacheExpiration) = 0;
    virtual ConfigInfo info() const = 0;
    /// Makes the fetched values active; the bool says whether anything changed.
    virtual Task<bool> activateAsync() = 0;
};

/// The offline SDK: it talks to no server. By default the dependencies are available and a fetch
/// succeeds while the network is reachable and faults with an error otherwise; tests set any
/// outcome. Results arrive `delayFrames` frames after the call.
class OfflineRemoteConfig final : public RemoteConfig {
public:
    /// Reads the reachability of `engine`'s network at each fetch.
    explicit OfflineRemoteConfig(Engine& engine) : m_engine(&engine) {}

    struct Outcome {
        DependencyStatus dependencies = DependencyStatus::Available;
        /// Task outcome and last-fetch status of a fetch; empty: follow the network reachability.
        std::optional<TaskStatus> fetchTask;
        std::optional<LastFetchStatus> fetchStatus;
        FetchFailureReason failureReason = FetchFailureReason::Error;
        std::chrono::seconds throttleFor{3600};
        int delayFrames = 2;
    };

    void setOutcome(Outcome outcome) { m_outcome = outcome; }
    const Outcome& outcome() const { return m_outcome; }
    int activateCount() const { return m_activateCount; }

    Task<DependencyStatus> checkAndFixDependenciesAsync() override;
    Task<TaskDone> fetchAsync(std::chrono::seconds cacheExpiration) override;
    ConfigInfo info() const override { return m_info; }
    Task<bool> activateAsync() override;

private:
    Engine* m_engine;
    Outcome m_outcome;
    ConfigInfo m_info;
    int m_activateCount = 0;
};

/// The SDK the game `engine` runs uses: the installed one, else an offline one of that engine's own.
RemoteConfig& remoteConfig(Engine& engine);
/// Installs `config` (nullptr: back to an offline one); the caller keeps ownership, and keeps the
/// SDK alive while it is installed (or the engine lives).
void installRemoteConfig(Engine& engine, RemoteConfig* config);

}  // namespace ds
