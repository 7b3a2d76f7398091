#include "platform/sdk/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>
// The page opens a checked link in a new tab, away from the game (no access back to it).
EM_JS(void, ds_web_open_link, (const char* url), { window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer'); });
#endif

extern char** environ;

namespace ds {

namespace {

constexpr std::size_t kMaxUrlLength = 2048;
constexpr std::string_view kScheme = "https://";

bool hostChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-'; }

// RFC 3986 unreserved, reserved and '%': nothing a shell or a desktop launcher would treat specially
// is in question since there is no shell, but quotes, spaces and controls have no place in a link.
bool urlChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("-._~:/?#[]@!$&()*+,;=%").find(c) != std::string_view::npos;
}

}  // namespace

UrlOpener::~UrlOpener() { reapChildren(); }

// Children that have finished are collected at the next call, so none is left a zombie for long.
void UrlOpener::reapChildren() {
    std::erase_if(m_children, [](pid_t pid) {
        int status = 0;
        return waitpid(pid, &status, WNOHANG) != 0;
    });
}

Result<std::string> UrlOpener::check(std::string_view url) const {
    if (url.size() > kMaxUrlLength) return Error{"link longer than 2048 characters"};
    if (!url.starts_with(kScheme)) return Error{"only https:// links are opened"};
    for (char c : url) {
        if (!urlChar(c)) return Error{"link holds a character that links do not have"};
    }
    const std::string_view rest = url.substr(kScheme.size());
    const std::size_t hostEnd = std::min(rest.find_first_of("/?#"), rest.size());
    const std::string_view host = rest.substr(0, hostEnd);
    if (host.empty() || !std::all_of(host.begin(), host.end(), hostChar)) {
        return Error{"link has no plain host name (user names and ports are not accepted)"};
    }
    if (std::find(m_allowedHosts.begin(), m_allowedHosts.end(), host) == m_allowedHosts.end()) {
        return Error{"host " + std::string(host) + " is not one the game links to"};
    }
    return std::string(host);
}

Status UrlOpener::openUrl(std::string_view url) {
    const Result<std::string> checked = check(url);
    if (!checked.ok()) {
        Log::warning("open link refused: {}", checked.error().message);
        return checked.error();
    }
    if (!m_launching) {
        Log::info("open link: {}", url);
        return okStatus();
    }
#if defined(__EMSCRIPTEN__)
    ds_web_open_link(std::string(url).c_str());
    Log::info("open link: {}", url);
    return okStatus();
#else
    reapChildren();
    std::string program = "xdg-open";
    std::string argument(url);
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0) {
        Log::warning("open link: cannot start xdg-open: {}", std::strerror(error));
        return Error{std::string("cannot start xdg-open: ") + std::strerror(error)};
    }
    m_children.push_back(pid);
    Log::info("open link: {}", url);
    return okStatus();
#endif
}

UrlOpener& urlOpener(Engine& engine) { return engine.services().findOrMake<UrlOpener>(); }

void installUrlOpener(Engine& engine, UrlOpener* opener) { engine.services().install(opener); }

}  // namespace ds
