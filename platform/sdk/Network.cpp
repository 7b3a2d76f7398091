/*
 * Holds one reachability value, either set by hand or refreshed from the Linux routing table.
 * reachability() refreshes it lazily, so nothing is read until someone asks. The table is parsed
 * apart from the file read, so text from elsewhere can be judged the same way.
 */
#include "platform/sdk/Network.h"

#include <charconv>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/Engine.h"

namespace ds {

namespace {
constexpr auto kSystemReadInterval = std::chrono::seconds(1);
constexpr unsigned kRouteUp = 0x1;  // RTF_UP

// Cuts the next column off the front of `line` and returns it, treating a run of blanks as one
// separator. From "eth0  00000000 0" it returns "eth0" and leaves "  00000000 0". When nothing is
// left it returns an empty view, so short lines need no check by the caller.
std::string_view nextColumn(std::string_view& line) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        line = {};
        return {};
    }
    line.remove_prefix(start);
    const std::size_t end = line.find_first_of(" \t");
    const std::string_view column = line.substr(0, end);
    line = end == std::string_view::npos ? std::string_view{} : line.substr(end);
    return column;
}

NetworkReachability readSystem() {
    std::ifstream in("/proc/net/route");
    // Without a readable table, as on systems with no /proc, the answer is not reachable.
    if (!in) return NetworkReachability::NotReachable;
    std::stringstream text;
    text << in.rdbuf();
    return Network::fromRouteTable(text.str());
}
}  // namespace

NetworkReachability Network::reachability() {
    if (m_followSystem) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= m_nextSystemRead) {
            m_reachability = readSystem();
            m_nextSystemRead = now + kSystemReadInterval;
        }
    }
    return m_reachability;
}

void Network::setReachability(NetworkReachability reachability) {
    m_followSystem = false;
    m_reachability = reachability;
}

std::optional<NetworkReachability> Network::parse(std::string_view text) {
    if (text == "reachable") return NetworkReachability::ReachableViaLocalAreaNetwork;
    if (text == "none") return NetworkReachability::NotReachable;
    return std::nullopt;
}

// Clearing the read time makes the next reachability() read at once instead of waiting out the
// interval. Turning it off keeps the last value read.
void Network::followSystem(bool follow) {
    m_followSystem = follow;
    m_nextSystemRead = {};
}

NetworkReachability Network::fromRouteTable(std::string_view table) {
    // Columns: Iface Destination Gateway Flags ...; the first line is the header.
    bool header = true;
    while (!table.empty()) {
        const std::size_t end = table.find('\n');
        std::string_view line = table.substr(0, end);
        table = end == std::string_view::npos ? std::string_view{} : table.substr(end + 1);
        if (header) {
            header = false;
            continue;
        }
        nextColumn(line);  // interface
        const std::string_view destination = nextColumn(line);
        nextColumn(line);  // gateway
        const std::string_view flagsText = nextColumn(line);
        unsigned flags = 0;
        const auto [ptr, ec] = std::from_chars(flagsText.data(), flagsText.data() + flagsText.size(), flags, 16);
        // A line that is too short leaves the flags column empty, from_chars then reports an
        // error, and the line is passed over. Flags "0003" parse to 3, and 3 & 1 is not zero, so
        // that route is up; "0002" is not.
        if (destination == "00000000" && ec == std::errc() && (flags & kRouteUp) != 0) {
            return NetworkReachability::ReachableViaLocalAreaNetwork;
        }
    }
    return NetworkReachability::NotReachable;
}

Network& network(Engine& engine) { return engine.services().findOrMake<Network>(); }

void installNetwork(Engine& engine, Network* network) { engine.services().install(network); }

}  // namespace ds
