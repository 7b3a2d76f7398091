#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/Result.h"

namespace ds {

/// The advisory lock that keeps a second copy of the game off a store in use: an exclusive
/// `flock` on `<store>.lock`, held while any holder in this process keeps its handle, and released
/// by the kernel when the process ends, however it ends. The lock file itself stays (removing it
/// would let a third process lock a fresh file while the second still holds the old one).
///
/// Within one process the lock is shared: acquiring a store this process already holds hands out
/// the same lock, so a tool that opens the store twice does not lock itself out.
class StoreLock {
public:
    enum class Failure { InUse, CannotLock };
    struct Refusal {
        Failure failure = Failure::CannotLock;
        std::string message;  ///< one line naming the lock file (and the holder's process, if known)
    };

    /// Takes the lock for `store`, or says why not: another process holds it (`InUse`), or the lock
    /// file cannot be made or locked (`CannotLock`).
    static std::shared_ptr<StoreLock> acquire(const std::filesystem::path& store, Refusal* refusal = nullptr);
    /// `<store>.lock`.
    static std::filesystem::path lockFileOf(const std::filesystem::path& store);

    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

private:
    StoreLock(int fd, std::string key) : m_fd(fd), m_key(std::move(key)) {}

    int m_fd = -1;
    std::string m_key;
};

}  // namespace ds
