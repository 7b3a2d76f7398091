#include "platform/sdk/Network.h"

namespace ds {

namespace {
NetworkReachability g_reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
}

NetworkReachability Network::reachability() { return g_reachability; }

void Network::setReachability(NetworkReachability reachability) { g_reachability = reachability; }

std::optional<NetworkReachability> Network::parse(std::string_view text) {
    if (text == "reachable") return NetworkReachability::ReachableViaLocalAreaNetwork;
    if (text == "none") return NetworkReachability::NotReachable;
    return std::nullopt;
}

}  // namespace ds
