#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"

namespace ds {

class Engine;

/// Opens a web page in the system's browser, for the few links the game has (the store page).
/// Only `https://` links to hosts on a fixed allow-list given at start-up pass, and only with
/// printable characters that need no quoting; the browser is started through `xdg-open` with the
/// link as its single argument (no shell, nothing the link holds can become a command). Headless
/// runs, and every run until `setLaunching(true)`, only log the link. The runtime owns one and
/// installs it in its engine (`installUrlOpener`); game code reaches it through `urlOpener()`.
class UrlOpener {
public:
    UrlOpener() = default;
    ~UrlOpener();
    UrlOpener(const UrlOpener&) = delete;
    UrlOpener& operator=(const UrlOpener&) = delete;

    /// The hosts links may go to, exactly (no sub-domains unless listed); replaces the list.
    void setAllowedHosts(std::vector<std::string> hosts) { m_allowedHosts = std::move(hosts); }
    /// Whether links start a browser (a window) or are only logged (headless, the default).
    void setLaunching(bool launching) { m_launching = launching; }

    /// Checks the link and opens (or logs) it; a refused link is logged and returned as an error.
    Status openUrl(std::string_view url);
    /// The check alone: the host of an acceptable link, or why it is refused.
    Result<std::string> check(std::string_view url) const;

private:
    void reapChildren();

    std::vector<std::string> m_allowedHosts;
    bool m_launching = false;
    std::vector<pid_t> m_children;  // browsers started and not yet collected
};

/// The opener of `engine`: the installed one, else one of the engine's own (no hosts, logs only).
UrlOpener& urlOpener(Engine& engine);
/// Installs `opener` (not owned; nullptr: back to one of the engine's own).
void installUrlOpener(Engine& engine, UrlOpener* opener);

}  // namespace ds
