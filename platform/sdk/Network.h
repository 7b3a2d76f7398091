#pragma once

#include <optional>
#include <string_view>

namespace ds {

/// How the device can reach the internet, as the game asks before online work.
enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

/// The reachability the game reads. Headless runs start reachable (through a local network) and
/// scripts or `--network` switch it; a window asks the system (`followSystem(true)`).
class Network {
public:
    static NetworkReachability reachability();
    /// Sets a fixed reachability and stops following the system.
    static void setReachability(NetworkReachability reachability);
    /// "reachable" or "none", as the command line and scripts write it.
    static std::optional<NetworkReachability> parse(std::string_view text);

    /// While on, reachability() comes from the system's routing table (re-read at most once a
    /// second): a default route means reachable through a local network.
    static void followSystem(bool follow);
    static bool followingSystem();
    /// The reachability a routing table in /proc/net/route form gives: reachable when some
    /// line has destination 00000000 and the up flag.
    static NetworkReachability fromRouteTable(std::string_view table);
};

}  // namespace ds
