#include "platform/prefs/StoreLock.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fmt/format.h>

namespace fs = std::filesystem;

namespace ds {

namespace {

// Held locks of this process by lock file; weak, so the last holder's release unlocks.
std::map<std::string, std::weak_ptr<StoreLock>>& heldLocks() {
    static std::map<std::string, std::weak_ptr<StoreLock>> locks;
    return locks;
}

// Made absolute first: a relative path none of whose parts exist yet comes back from
// weakly_canonical unchanged, so the first acquire (before the lock file exists) and the second
// would key the same file differently, and the process would lock itself out.
std::string keyOf(const fs::path& lockFile) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(lockFile, ec);
    if (ec) return lockFile.lexically_normal().string();
    const fs::path canonical = fs::weakly_canonical(absolute, ec);
    return ec ? absolute.lexically_normal().string() : canonical.string();
}

// The holder writes its process id into the file; a refused copy names it. Best effort: a full
// disk leaves the file empty and the message without a number.
std::string holderOf(int fd) {
    char text[32] = {};
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    if (got <= 0) return {};
    std::string digits;
    for (ssize_t i = 0; i < got && text[i] >= '0' && text[i] <= '9'; ++i) digits += text[i];
    return digits;
}

}  // namespace

fs::path StoreLock::lockFileOf(const fs::path& store) { return fs::path(store.string() + ".lock"); }

std::shared_ptr<StoreLock> StoreLock::acquire(const fs::path& store, Refusal* refusal) {
    const fs::path lockFile = lockFileOf(store);
    const std::string key = keyOf(lockFile);
    auto& held = heldLocks();
    if (const auto it = held.find(key); it != held.end()) {
        if (std::shared_ptr<StoreLock> shared = it->second.lock()) return shared;
        held.erase(it);
    }
    const auto refuse = [&](Failure failure, std::string message) -> std::shared_ptr<StoreLock> {
        if (refusal != nullptr) *refusal = Refusal{failure, std::move(message)};
        return nullptr;
    };

    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        return refuse(Failure::CannotLock,
                      fmt::format("cannot make the lock file {} ({})", lockFile.string(), std::strerror(errno)));
    }
    int rc = 0;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int error = errno;
        const std::string holder = error == EWOULDBLOCK ? holderOf(fd) : std::string();
        ::close(fd);
        if (error == EWOULDBLOCK) {
            return refuse(Failure::InUse,
                          fmt::format("{} is in use by another copy of the game{} (lock {})", store.string(),
                                      holder.empty() ? std::string() : fmt::format(" (process {})", holder),
                                      lockFile.string()));
        }
        return refuse(Failure::CannotLock,
                      fmt::format("cannot lock {} ({})", lockFile.string(), std::strerror(error)));
    }
    const std::string pid = fmt::format("{}\n", ::getpid());
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
    std::shared_ptr<StoreLock> lock(new StoreLock(fd, key));
    held[key] = lock;
    return lock;
}

StoreLock::~StoreLock() {
    // Closing the only descriptor releases the flock.
    if (m_fd >= 0) ::close(m_fd);
    auto& held = heldLocks();
    if (const auto it = held.find(m_key); it != held.end() && it->second.expired()) held.erase(it);
}

}  // namespace ds
