#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"

namespace ds {

/// Opens a web page in the system's browser, for the few links the game has (the store page).
/// Only `https://` links to hosts on a fixed allow-list given at start-up pass, and only with
/// printable characters that need no quoting; the browser is started through `xdg-open` with the
/// link as its single argument (no shell, nothing the link holds can become a command). Headless
/// runs, and every run until `setLaunching(true)`, only log the link.
class UrlOpener {
public:
    /// The hosts links may go to, exactly (no sub-domains unless listed); replaces the list.
    static void setAllowedHosts(std::vector<std::string> hosts);
    /// Whether links start a browser (a window) or are only logged (headless, the default).
    static void setLaunching(bool launching);

    /// Checks the link and opens (or logs) it; a refused link is logged and returned as an error.
    static Status openUrl(std::string_view url);
    /// The check alone: the host of an acceptable link, or why it is refused.
    static Result<std::string> check(std::string_view url);
};

}  // namespace ds
