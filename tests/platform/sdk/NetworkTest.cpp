/*
 * Checks how reachability is worked out from the text of the system's routing table, how a value
 * set by hand takes over from the system, and how each engine keeps its own network unless another
 * is installed. The table parser is called with plain strings, so its cases do not depend on the
 * machine's real routes.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/sdk/Network.h"

namespace ds {
namespace {

TEST(NetworkTest, DefaultRouteThatIsUpMeansReachable) {
    // A route counts when its destination is all zeros and the lowest bit of its flags is set.
    // Flags 0003 pass and 0002 do not; the subnet row is up with 0001 but fails on its
    // destination.
    const char* header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    const struct {
        const char* name;
        std::string lines;
        NetworkReachability expected;
    } rows[] = {
        {"default route up", "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n",
         NetworkReachability::ReachableViaLocalAreaNetwork},
        {"only a local subnet", "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n",
         NetworkReachability::NotReachable},
        {"default route down", "eth0\t00000000\t0102A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n",
         NetworkReachability::NotReachable},
        {"no routes at all", "", NetworkReachability::NotReachable},
        {"damaged line", "eth0 00000000\n", NetworkReachability::NotReachable},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Network::fromRouteTable(header + row.lines), row.expected) << row.name;
    }
    // The header alone is never read as a route.
    EXPECT_EQ(Network::fromRouteTable("Iface Destination Gateway Flags\n"), NetworkReachability::NotReachable);
}

TEST(NetworkTest, AFixedValueStopsFollowingTheSystem) {
    Network network;
    network.followSystem(true);
    EXPECT_TRUE(network.followingSystem());
    network.setReachability(NetworkReachability::NotReachable);
    // No frame runs in between: setting a value ends the following within the call itself.
    EXPECT_FALSE(network.followingSystem());
    EXPECT_EQ(network.reachability(), NetworkReachability::NotReachable);
}

TEST(NetworkTest, EachEngineReadsItsOwnNetwork) {
    Engine first;
    Engine second;
    network(first).setReachability(NetworkReachability::NotReachable);
    // The second engine still reports the default, so the value set on the first did not reach it.
    EXPECT_EQ(network(second).reachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    // An installed network replaces the engine's own, and uninstalling brings a fresh one back.
    Network installed;
    installed.setReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    installNetwork(second, &installed);
    // Compares addresses: the lookup hands out the installed object itself, not a copy of it.
    EXPECT_EQ(&network(second), &installed);
    EXPECT_EQ(network(first).reachability(), NetworkReachability::NotReachable);
    installNetwork(second, nullptr);
    // The carrier value stays with the installed object and does not pass to the engine's own
    // network.
    EXPECT_EQ(network(second).reachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
}

}  // namespace
}  // namespace ds
