/*
 * Gives each test its own temporary folder with an open store in it, and takes both away
 * afterwards. Tests call reopen() to drop the store and load it again from the file, or close() to
 * work on the file without it. Either call ends the life of the store that store() returned
 * before, and after close() there is none until reopen(), so references to it must not be kept
 * across them.
 */
#pragma once

// The store tests' shared pieces: a temporary folder with a store in it, byte helpers, and a
// plain SQLite connection that builds foreign files and holds locks against the store.

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"

namespace ds::prefstest {

namespace fs = std::filesystem;

inline std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// Reads byte by byte without skipping white space. A file that cannot be opened gives an empty
// string, not an error.
inline std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces what the file held. The folder must exist already, and a failure to open or write is
// not reported.
inline void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Keeps the order of entries(), which the tests compare directly.
inline std::vector<std::string> keysOf(const PrefStore& store) {
    std::vector<std::string> keys;
    for (const PrefEntry& entry : store.entries()) keys.push_back(entry.key);
    return keys;
}

// Counts lines, not occurrences: a line holding the text twice adds one. `since` is a value taken
// earlier from Log::mark().
inline std::size_t linesContaining(std::uint64_t since, std::string_view text) {
    std::size_t count = 0;
    for (const Log::Line& line : Log::linesSince(since)) count += line.text.find(text) != std::string::npos;
    return count;
}

/// A second, plain SQLite connection: builds foreign files and holds locks against the store.
class RawDb {
public:
    explicit RawDb(const fs::path& file) {
        // EXPECT and not ASSERT, because a fatal assertion returns from the function, which a
        // constructor does not allow.
        EXPECT_EQ(sqlite3_open(file.c_str(), &m_db), SQLITE_OK) << file;
        // Waits up to a second for a lock held by another connection before giving up with a busy
        // error.
        sqlite3_busy_timeout(m_db, 1000);
    }
    // Closing rolls back a transaction that is still open, and with it goes the lock.
    ~RawDb() { sqlite3_close_v2(m_db); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    void exec(const char* sql) {
        // A failure returns from exec() only; the test is marked as failed but its body goes on.
        ASSERT_EQ(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql << ": " << sqlite3_errmsg(m_db);
    }

private:
    sqlite3* m_db = nullptr;
};

class PrefsFixture : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so it needs this writable string,
        // which then holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "dunestrike-prefs-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        m_dir = pattern;
        reopen();
    }
    void TearDown() override {
        // The store has to be closed before its files are deleted. The error code overload below
        // keeps a failed clean-up from throwing.
        m_store.reset();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    const fs::path& dir() const { return m_dir; }
    fs::path path() const { return m_dir / "prefs.sqlite"; }
    PrefStore& store() { return *m_store; }
    PrefStore& reopen() {
        // Destroys the old store first; with the assignment alone, the new one would be opened
        // while the old still held its connection.
        m_store.reset();
        m_store = PrefStore::open(path());
        return *m_store;
    }
    void close() { m_store.reset(); }

    /// Files in `folder` named like a moved-aside store, prefs.sqlite.damaged-YYYYMMDD-HHMMSS[-N]
    /// (companions such as -wal excluded).
    static std::vector<fs::path> damagedFiles(const fs::path& folder) {
        const auto matches = [](std::string_view name) {
            constexpr std::string_view kPrefix = "prefs.sqlite.damaged-";
            // A 'd' stands for a digit and any other character for a dash. After the 15 characters
            // of the stamp, a name may end or go on with a dash and digits: "-2" matches, while
            // "-wal" and a lone "-" do not.
            constexpr std::string_view kStamp = "dddddddd-dddddd";
            if (name.substr(0, kPrefix.size()) != kPrefix) return false;
            name.remove_prefix(kPrefix.size());
            // Must come before the loop, which indexes the name up to the length of the stamp.
            if (name.size() < kStamp.size()) return false;
            const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
            for (std::size_t i = 0; i < kStamp.size(); ++i) {
                if (kStamp[i] == 'd' ? !isDigit(name[i]) : name[i] != '-') return false;
            }
            name.remove_prefix(kStamp.size());
            if (name.empty()) return true;
            return name.size() > 1 && name[0] == '-' && std::all_of(name.begin() + 1, name.end(), isDigit);
        };
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (matches(entry.path().filename().string())) found.push_back(entry.path());
        }
        return found;
    }

    /// The bytes of a real, flushed store with enough rows to span several pages.
    std::string realStoreBytes(const std::string& name) {
        const fs::path file = m_dir / name / "prefs.sqlite";
        {
            // The scope closes the store before the bytes are read, so that the last connection
            // has moved its log into the main file. Keys of 15 and values of 40 characters make
            // 400 * 55 = 22000 bytes, over five pages of 4096.
            auto source = PrefStore::open(file);
            for (int i = 0; i < 400; ++i) source->setString(fmt::format("track.{:04}.best", i), std::string(40, 'x'));
        }
        return readBytes(file);
    }

private:
    fs::path m_dir;
    std::unique_ptr<PrefStore> m_store;
};

}  // namespace ds::prefstest
