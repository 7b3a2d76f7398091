#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace ds {

class Engine;

/// How the device can reach the internet, as the game asks before online work.
enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

/// The reachability the game reads. Headless runs start reachable (through a local network) and
/// scripts or `--network` switch it; a window may ask the system (`followSystem(true)`). The
/// runtime owns one and installs it in its engine (`installNetwork`), so two engines in one
/// process each read their own.
class Network {
public:
    NetworkReachability reachability();
    /// Sets a fixed reachability and stops following the system.
    void setReachability(NetworkReachability reachability);
    /// While on, reachability() comes from the system's routing table (re-read at most once a
    /// second): a default route means reachable through a local network.
    void followSystem(bool follow);
    bool followingSystem() const { return m_followSystem; }

    /// "reachable" or "none", as the command line and scripts write it.
    static std::optional<NetworkReachability> parse(std::string_view text);
    /// The reachability a routing table in /proc/net/route form gives: reachable when some
    /// line has destination 00000000 and the up flag.
    static NetworkReachability fromRouteTable(std::string_view table);

private:
    NetworkReachability m_reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    bool m_followSystem = false;
    std::chrono::steady_clock::time_point m_nextSystemRead{};
};

/// The network `engine` reads: the installed one, else one of the engine's own (reachable).
Network& network(Engine& engine);
/// Installs `network` (not owned; nullptr: back to one of the engine's own). The caller keeps it
/// alive while it is installed.
void installNetwork(Engine& engine, Network* network);

}  // namespace ds
