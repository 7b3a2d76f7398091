#pragma once

#include <optional>
#include <string_view>

namespace ds {

/// How the device can reach the internet, as the game asks before online work.
enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

/// The reachability the game reads. Headless runs start reachable (through a local network) and
/// scripts or `--network` switch it; a window asks the system.
class Network {
public:
    static NetworkReachability reachability();
    static void setReachability(NetworkReachability reachability);
    /// "reachable" or "none", as the command line and scripts write it.
    static std::optional<NetworkReachability> parse(std::string_view text);
};

}  // namespace ds
