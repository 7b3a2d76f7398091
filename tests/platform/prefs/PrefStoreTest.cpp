#include "platform/prefs/PrefStore.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <type_traits>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/StoreLock.h"

namespace ds {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;

static_assert(!std::is_copy_constructible_v<PrefStore> && !std::is_copy_assignable_v<PrefStore>,
              "a store owns its connection; copies would close it twice");

std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> keysOf(const PrefStore& store) {
    std::vector<std::string> keys;
    for (const PrefEntry& entry : store.entries()) keys.push_back(entry.key);
    return keys;
}

std::size_t linesContaining(std::uint64_t since, std::string_view text) {
    std::size_t count = 0;
    for (const Log::Line& line : Log::linesSince(since)) count += line.text.find(text) != std::string::npos;
    return count;
}

/// A second, plain SQLite connection: builds foreign files and holds locks against the store.
class RawDb {
public:
    explicit RawDb(const fs::path& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &m_db), SQLITE_OK) << file;
        sqlite3_busy_timeout(m_db, 1000);
    }
    ~RawDb() { sqlite3_close_v2(m_db); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    void exec(const char* sql) {
        ASSERT_EQ(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql << ": " << sqlite3_errmsg(m_db);
    }

private:
    sqlite3* m_db = nullptr;
};

class PrefsFixture : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "dunestrike-prefs-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        m_dir = pattern;
        reopen();
    }
    void TearDown() override {
        m_store.reset();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    const fs::path& dir() const { return m_dir; }
    fs::path path() const { return m_dir / "prefs.sqlite"; }
    PrefStore& store() { return *m_store; }
    PrefStore& reopen() {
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
            constexpr std::string_view kStamp = "dddddddd-dddddd";
            if (name.substr(0, kPrefix.size()) != kPrefix) return false;
            name.remove_prefix(kPrefix.size());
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
            auto source = PrefStore::open(file);
            for (int i = 0; i < 400; ++i) source->setString(fmt::format("track.{:04}.best", i), std::string(40, 'x'));
        }
        return readBytes(file);
    }

private:
    fs::path m_dir;
    std::unique_ptr<PrefStore> m_store;
};

TEST_F(PrefsFixture, EveryKindRoundTripsBitExactAcrossReopen) {
    const std::int32_t ints[] = {0, -1, 1, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()};
    const float floats[] = {0.1f,
                            -0.0f,
                            3.4e38f,
                            std::numeric_limits<float>::denorm_min(),
                            -std::numeric_limits<float>::infinity(),
                            std::bit_cast<float>(0x7fc12345u)};  // NaN with a payload
    const std::string texts[] = {"", "gravel", "Dünen-Rallye 🏁 砂丘", std::string("nul\0inside", 10),
                                 "\xff\xfe not UTF-8"};
    const std::string oddKeys[] = {"", "zebra", "äther", std::string("k\0ey", 4)};

    for (std::size_t i = 0; i < std::size(ints); ++i) store().setInt(fmt::format("int.{}", i), ints[i]);
    for (std::size_t i = 0; i < std::size(floats); ++i) store().setFloat(fmt::format("float.{}", i), floats[i]);
    for (std::size_t i = 0; i < std::size(texts); ++i) store().setString(fmt::format("text.{}", i), texts[i]);
    for (const std::string& key : oddKeys) store().setString(key, "odd:" + key);
    ASSERT_FALSE(store().writeFailing());

    reopen();
    for (std::size_t i = 0; i < std::size(ints); ++i) EXPECT_EQ(store().getInt(fmt::format("int.{}", i)), ints[i]);
    for (std::size_t i = 0; i < std::size(floats); ++i) {
        EXPECT_EQ(bits(store().getFloat(fmt::format("float.{}", i))), bits(floats[i])) << "float." << i;
    }
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        EXPECT_EQ(store().getString(fmt::format("text.{}", i)), texts[i]) << "text." << i;
    }
    for (const std::string& key : oddKeys) EXPECT_EQ(store().getString(key), "odd:" + key);

    // Byte order: the empty key first, and a UTF-8 lead byte (0xC3 for "ä") after every ASCII letter.
    const std::vector<std::string> keys = keysOf(store());
    EXPECT_EQ(keys.size(), std::size(ints) + std::size(floats) + std::size(texts) + std::size(oddKeys));
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_EQ(keys.front(), "");
    EXPECT_EQ(keys[keys.size() - 2], "zebra");
    EXPECT_EQ(keys.back(), "äther");
}

TEST_F(PrefsFixture, KindsAreKeptAndMismatchedReadsGiveTheDefault) {
    store().setInt("lap.count", 7);
    store().setFloat("audio.volume", 2.5f);
    store().setString("player.name", "7");

    const struct {
        const char* key;
        std::optional<PrefKind> kind;
        std::int32_t asInt;
        float asFloat;
        const char* asText;
    } rows[] = {
        {"lap.count", PrefKind::Int, 7, -1.0f, "none"},
        {"audio.volume", PrefKind::Float, -1, 2.5f, "none"},
        {"player.name", PrefKind::Text, -1, -1.0f, "7"},
        {"absent", std::nullopt, -1, -1.0f, "none"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(store().kindOf(row.key), row.kind);
        EXPECT_EQ(store().hasKey(row.key), row.kind.has_value());
        EXPECT_EQ(store().getInt(row.key, -1), row.asInt);
        EXPECT_EQ(store().getFloat(row.key, -1.0f), row.asFloat);
        EXPECT_EQ(store().getString(row.key, "none"), row.asText);
    }

    // A write of another kind replaces the entry, kind included, on disk too.
    store().setString("lap.count", "seven");
    store().setInt("audio.volume", 3);
    reopen();
    EXPECT_EQ(store().kindOf("lap.count"), PrefKind::Text);
    EXPECT_EQ(store().getString("lap.count"), "seven");
    EXPECT_EQ(store().getInt("lap.count", -1), -1);
    EXPECT_EQ(store().kindOf("audio.volume"), PrefKind::Int);
    EXPECT_EQ(store().getInt("audio.volume"), 3);
}

TEST_F(PrefsFixture, DeletesPersist) {
    store().setInt("a", 1);
    store().setInt("b", 2);
    store().setInt("c", 3);
    store().deleteKey("b");
    store().deleteKey("never-there");
    reopen();
    EXPECT_THAT(keysOf(store()), ElementsAre("a", "c"));

    store().deleteAll();
    store().setInt("after", 4);
    reopen();
    EXPECT_THAT(keysOf(store()), ElementsAre("after"));
    EXPECT_EQ(store().getInt("after"), 4);
}

TEST_F(PrefsFixture, EveryCommittedWriteSurvivesSigkill) {
    close();  // the child must not inherit an open connection
    constexpr std::uint32_t kReportsBeforeKill = 500;
    const auto keyFor = [](std::uint32_t i) { return fmt::format("ghost.{:07}", i); };

    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        auto writer = PrefStore::open(path());
        // Keeps writing until killed, so the kill lands in the middle of a commit sooner or later.
        for (std::uint32_t i = 0; i < 1'000'000; ++i) {
            if (i % 2 == 0) {
                writer->setInt(keyFor(i), static_cast<std::int32_t>(i));
            } else {
                writer->setFloat(keyFor(i), static_cast<float>(i) * 0.25f);
            }
            if (writer->writeFailing()) _exit(2);
            if (::write(pipeFds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(3);
        }
        _exit(0);
    }
    ::close(pipeFds[1]);

    std::uint32_t reports = 0;
    std::uint32_t lastCommitted = 0;
    const auto readReport = [&] {
        std::uint32_t index = 0;
        if (::read(pipeFds[0], &index, sizeof index) != static_cast<ssize_t>(sizeof index)) return false;
        lastCommitted = index;
        ++reports;
        return true;
    };
    while (reports < kReportsBeforeKill && readReport()) {
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    while (readReport()) {
    }
    ::close(pipeFds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer stopped early, exit code " << WEXITSTATUS(status);
    ASSERT_GE(reports, kReportsBeforeKill);

    reopen();
    for (std::uint32_t i = 0; i <= lastCommitted; ++i) {
        const std::string key = keyFor(i);
        ASSERT_TRUE(store().hasKey(key)) << key << " was reported committed (last reported " << lastCommitted << ")";
        if (i % 2 == 0) {
            ASSERT_EQ(store().getInt(key), static_cast<std::int32_t>(i)) << key;
        } else {
            ASSERT_EQ(store().getFloat(key), static_cast<float>(i) * 0.25f) << key;
        }
    }
}

TEST_F(PrefsFixture, FlushMovesEverythingIntoTheMainFile) {
    for (int i = 0; i < 50; ++i) store().setInt(fmt::format("k{}", i), i);
    const fs::path log = path().string() + "-wal";
    ASSERT_GT(fs::file_size(log), 0u);

    store().flush();
    EXPECT_EQ(fs::file_size(log), 0u);
    // With the log empty, the main file alone must hold every entry.
    fs::create_directory(dir() / "copy");
    fs::copy_file(path(), dir() / "copy" / "prefs.sqlite");
    auto copy = PrefStore::open(dir() / "copy" / "prefs.sqlite");
    EXPECT_EQ(copy->entries().size(), 50u);
    EXPECT_EQ(copy->getInt("k49"), 49);
}

TEST_F(PrefsFixture, DamagedFileIsMovedAsideAndAFreshStoreStarts) {
    const std::string real = realStoreBytes("source");
    std::string brokenPage = real;
    brokenPage.replace(4096, 64, std::string(64, '\xA5'));  // the header of the second page
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
        std::string log;  // a write-ahead log left beside the file, if any
    } rows[] = {
        {"garbage", std::string(3000, 'G'), "file is not a database", ""},
        {"truncated, with a leftover log", real.substr(0, real.size() / 2), "malformed", std::string(5000, 'L')},
        {"broken page", brokenPage, "integrity check failed: Page 2: ", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path folder = dir() / row.name;
        const fs::path file = folder / "prefs.sqlite";
        fs::create_directories(folder);
        writeBytes(file, row.bytes);
        if (!row.log.empty()) writeBytes(file.string() + "-wal", row.log);

        const std::uint64_t mark = Log::mark();
        auto fresh = PrefStore::open(file);
        const std::vector<fs::path> moved = damagedFiles(folder);
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_TRUE(readBytes(moved[0]) == row.bytes) << "the damaged file must keep its bytes";
        if (!row.log.empty()) {
            // Left behind, the old log would be replayed into the fresh store.
            EXPECT_TRUE(readBytes(moved[0].string() + "-wal") == row.log) << "the log travels with its file";
        }
        EXPECT_EQ(linesContaining(mark, "is damaged"), 1u);
        EXPECT_TRUE(Log::containsSince(mark, fmt::format("prefs: {} is damaged", file.string())));
        EXPECT_TRUE(
            Log::containsSince(mark, fmt::format("moved it to {} and started a fresh store", moved[0].string())));
        EXPECT_TRUE(Log::containsSince(mark, row.reason));

        EXPECT_TRUE(fresh->entries().empty());
        EXPECT_EQ(fresh->file(), file);
        fresh->setInt("fresh", 1);
        fresh.reset();
        fresh = PrefStore::open(file);
        EXPECT_EQ(fresh->getInt("fresh"), 1);
        EXPECT_EQ(damagedFiles(folder).size(), 1u);
    }
}

// Nothing here is damaged: each file stays exactly where and as it is, what it holds is read, and
// the session's writes live in memory with a reason the player can be told.
TEST_F(PrefsFixture, HealthyFilesThatCannotBeOpenedForWritingAreLeftAndRead) {
    store().setInt("TotalCoins", 2000);
    store().flush();
    close();
    const std::string real = readBytes(path());

    struct Row {
        const char* name;
        std::function<void(const fs::path& file)> prepare;
        int coins;  // what the store must show
        const char* reason;
    };
    const Row rows[] = {
        {"a folder where the write-ahead log goes",
         [&](const fs::path& file) {
             writeBytes(file, real);
             fs::create_directory(file.string() + "-wal");
         },
         2000, ""},
        {"a folder given as the store", [](const fs::path& file) { fs::create_directory(file); }, 0, ""},
        {"another program's database",
         [](const fs::path& file) {
             RawDb raw(file);
             raw.exec("CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('ace', 9000)");
         },
         0, "no prefs table"},
        {"a foreign layout",
         [](const fs::path& file) {
             RawDb raw(file);
             raw.exec("CREATE TABLE prefs(key TEXT, value TEXT); INSERT INTO prefs VALUES('volume', '0.5')");
         },
         0, "unexpected table layout prefs(key text, value text)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path folder = dir() / row.name;
        const fs::path file = folder / "prefs.sqlite";
        fs::create_directories(folder);
        row.prepare(file);
        const bool isFile = fs::is_regular_file(file);
        const std::string before = isFile ? readBytes(file) : std::string();

        const std::uint64_t mark = Log::mark();
        auto opened = PrefStore::open(file);
        EXPECT_TRUE(damagedFiles(folder).empty());
        EXPECT_EQ(linesContaining(mark, "will not be saved"), 1u);
        EXPECT_TRUE(Log::containsSince(mark, row.reason));
        EXPECT_THAT(opened->notSavedReason(), HasSubstr(file.string()));
        EXPECT_EQ(opened->getInt("TotalCoins"), row.coins);
        EXPECT_FALSE(opened->changesNotSaved());

        opened->setInt("TotalCoins", 2800);
        EXPECT_EQ(opened->getInt("TotalCoins"), 2800);
        EXPECT_TRUE(opened->changesNotSaved());
        opened.reset();
        if (isFile) {
            EXPECT_TRUE(readBytes(file) == before) << "the file must keep its bytes";
        } else {
            EXPECT_TRUE(fs::is_directory(file));
        }
    }
}

// A file this process may not read, or may read but not write, holds nothing damaged: it stays
// where and as it is. Root may read any file, so the open runs in a child that gives up root.
TEST_F(PrefsFixture, FilesThisProcessMayNotReadOrWriteAreLeftAsTheyAre) {
    store().setInt("TotalCoins", 2000);
    store().flush();
    close();
    const std::string bytes = readBytes(path());
    // The child makes the lock file beside the store, whoever it runs as.
    fs::permissions(dir(), fs::perms::all);
    constexpr fs::perms kReadable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const struct {
        const char* name;
        fs::perms mode;
        int access;  // what the child must be refused
        int coins;
        const char* said;
    } rows[] = {
        {"unreadable", fs::perms::none, R_OK, 0, "(unreadable: "},
        {"read-only", kReadable, W_OK, 2000, "read 1 entries"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fs::permissions(path(), row.mode);
        // The lock file root made would be refused to the child: it makes its own, so its open
        // gets as far as the file itself.
        fs::remove(StoreLock::lockFileOf(path()));
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(report[0]);
            std::string problems;
            const uid_t nobody = 65534;
            if (::geteuid() == 0 && (::setresgid(nobody, nobody, nobody) != 0 || ::setresuid(nobody, nobody, nobody) != 0)) {
                problems = "skip: cannot give up root";
            } else if (::access(path().c_str(), row.access) == 0) {
                problems = "skip: the file's mode does not hold for this process";
            } else {
                const std::uint64_t mark = Log::mark();
                auto opened = PrefStore::open(path());
                const auto check = [&](bool ok, std::string_view what) {
                    if (!ok) problems += fmt::format("{}; ", what);
                };
                check(damagedFiles(dir()).empty(), "the file was moved aside");
                check(fs::exists(path()), "the file is gone");
                check(linesContaining(mark, "damaged") == 0, "the log calls it damaged");
                check(linesContaining(mark, "left it as it is") == 1, "no line says it was left as it is");
                check(linesContaining(mark, row.said) == 1, fmt::format("no line says '{}'", row.said));
                check(linesContaining(mark, "will not be saved") == 1, "no line says progress will not be saved");
                check(!opened->notSavedReason().empty(), "the store does not say why it cannot save");
                check(opened->getInt("TotalCoins") == row.coins,
                      fmt::format("TotalCoins reads {}, not {}", opened->getInt("TotalCoins"), row.coins));
                opened->setInt("TotalCoins", 2800);
                check(opened->changesNotSaved(), "a change is not reported as unsaved");
            }
            [[maybe_unused]] const ssize_t written = ::write(report[1], problems.data(), problems.size());
            ::_exit(0);
        }
        ::close(report[1]);
        std::string problems;
        char buffer[512];
        for (ssize_t got; (got = ::read(report[0], buffer, sizeof buffer)) > 0;) problems.append(buffer, static_cast<std::size_t>(got));
        ::close(report[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        fs::permissions(path(), fs::perms::owner_read | fs::perms::owner_write);
        if (problems.starts_with("skip: ")) GTEST_SKIP() << problems.substr(6);
        EXPECT_EQ(problems, "");
        EXPECT_TRUE(readBytes(path()) == bytes) << "the file must keep its bytes";
    }
}

// Another program holding the file exclusively: the store still shows what the file holds.
TEST_F(PrefsFixture, FileHeldExclusivelyElsewhereIsReadNotWritten) {
    store().setString("USER_NAME", "ace");
    store().flush();
    close();
    RawDb other(path());
    other.exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM prefs");
    auto held = PrefStore::open(path());
    EXPECT_EQ(held->getString("USER_NAME"), "ace");
    EXPECT_FALSE(held->notSavedReason().empty());
    held->setString("USER_NAME", "bob");
    EXPECT_TRUE(held->changesNotSaved());
    held.reset();
    other.exec("COMMIT");
}

// A store named by a relative path that does not exist yet: the process's second handle shares
// the first one's lock instead of being refused as if another copy held it.
TEST_F(PrefsFixture, ARelativeStorePathOpenedTwiceIsNotLockedOutByItself) {
    close();
    const fs::path was = fs::current_path();
    fs::current_path(dir());
    {
        auto first = PrefStore::open("fresh.sqlite");
        auto second = PrefStore::open("fresh.sqlite");
        EXPECT_EQ(first->notSavedReason(), "");
        EXPECT_EQ(second->notSavedReason(), "");
    }
    fs::current_path(was);
}

TEST_F(PrefsFixture, ReadOnlyAccessReadsWithoutTouchingAnything) {
    store().setInt("laps", 3);
    close();
    {
        auto reader = PrefStore::open(path(), PrefStore::Access::ReadOnly);
        EXPECT_EQ(reader->getInt("laps"), 3);
        EXPECT_FALSE(reader->changesNotSaved());
        reader->setInt("laps", 4);
        EXPECT_TRUE(reader->changesNotSaved());
    }
    reopen();
    EXPECT_EQ(store().getInt("laps"), 3);

    // Nothing is created for a store that is not there.
    const fs::path absent = dir() / "absent" / "prefs.sqlite";
    auto reader = PrefStore::open(absent, PrefStore::Access::ReadOnly);
    EXPECT_TRUE(reader->entries().empty());
    EXPECT_FALSE(fs::exists(absent.parent_path()));
}

TEST_F(PrefsFixture, DamagedNameTakenGetsACounter) {
    close();
    // Take the names for this second and the next few, so the open below is sure to collide.
    std::vector<std::string> taken;
    const std::time_t now = std::time(nullptr);
    for (std::time_t t = now; t <= now + 3; ++t) {
        std::tm local{};
        localtime_r(&t, &local);
        char stamp[32] = {};
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        taken.push_back(path().string() + ".damaged-" + stamp);
        writeBytes(taken.back(), "earlier damage");
    }
    writeBytes(path(), "not a database either");

    reopen();
    int counted = 0;
    for (const std::string& name : taken) {
        EXPECT_EQ(readBytes(name), "earlier damage");
        if (fs::exists(name + "-2")) {
            EXPECT_EQ(readBytes(name + "-2"), "not a database either");
            ++counted;
        }
    }
    EXPECT_EQ(counted, 1);
}

TEST_F(PrefsFixture, ZeroLengthFileIsAnEmptyStore) {
    close();
    writeBytes(path(), "");
    const std::uint64_t mark = Log::mark();
    reopen();
    EXPECT_TRUE(Log::linesSince(mark).empty());
    EXPECT_TRUE(damagedFiles(dir()).empty());
    store().setFloat("camera.fov", 75.0f);
    reopen();
    EXPECT_EQ(store().getFloat("camera.fov"), 75.0f);
}

TEST_F(PrefsFixture, FailedWritesStayInMemoryAreLoggedOnceAndRetried) {
    store().setInt("kept", 1);
    store().setInt("doomed", 2);

    // Another connection holding the write lock makes every commit fail with "database is locked".
    auto other = std::make_unique<RawDb>(path());
    other->exec("BEGIN IMMEDIATE");
    const std::uint64_t mark = Log::mark();
    store().setInt("laps", 10);
    EXPECT_TRUE(store().writeFailing());
    store().setFloat("volume", 0.5f);
    store().deleteKey("doomed");
    EXPECT_EQ(store().getInt("laps"), 10);
    EXPECT_EQ(store().getFloat("volume"), 0.5f);
    EXPECT_FALSE(store().hasKey("doomed"));
    EXPECT_EQ(linesContaining(mark, "prefs: cannot save to " + path().string()), 1u);
    EXPECT_TRUE(Log::containsSince(mark, "database is locked"));

    other->exec("COMMIT");
    // Same value as the pending write: it must still go to disk, taking the rest with it.
    store().setFloat("volume", 0.5f);
    EXPECT_FALSE(store().writeFailing());
    EXPECT_TRUE(Log::containsSince(mark, "works again"));
    other.reset();
    reopen();
    EXPECT_THAT(keysOf(store()), ElementsAre("kept", "laps", "volume"));
    EXPECT_EQ(store().getInt("laps"), 10);

    // A pending delete-all must reach the file before the writes that followed it.
    other = std::make_unique<RawDb>(path());
    other->exec("BEGIN IMMEDIATE");
    store().deleteAll();
    store().setInt("x", 1);
    EXPECT_TRUE(store().writeFailing());
    other->exec("COMMIT");
    other.reset();
    store().setInt("x", 2);
    EXPECT_FALSE(store().writeFailing());
    EXPECT_EQ(linesContaining(mark, "prefs: cannot save to"), 2u);  // once per failing streak

    reopen();
    EXPECT_THAT(keysOf(store()), ElementsAre("x"));
    EXPECT_EQ(store().getInt("x"), 2);
}

// Every pause flushes: a checkpoint that keeps failing is said once, not on every pause.
TEST_F(PrefsFixture, AFailingCheckpointIsReportedOncePerStreak) {
    store().setInt("laps", 1);
    auto other = std::make_unique<RawDb>(path());
    other->exec("BEGIN IMMEDIATE");
    const std::uint64_t mark = Log::mark();
    for (int i = 0; i < 3; ++i) store().flush();
    EXPECT_EQ(linesContaining(mark, "cannot checkpoint"), 1u);
    other->exec("COMMIT");
    other.reset();
    store().flush();
    other = std::make_unique<RawDb>(path());
    other->exec("BEGIN IMMEDIATE");
    store().flush();
    EXPECT_EQ(linesContaining(mark, "cannot checkpoint"), 2u);
    other->exec("COMMIT");
}

TEST_F(PrefsFixture, UnwritableLocationRunsMemoryOnly) {
    close();
    writeBytes(dir() / "blocker", "a file where a folder should be");
    const fs::path file = dir() / "blocker" / "dunestrike" / "prefs.sqlite";

    const std::uint64_t mark = Log::mark();
    auto memoryOnly = PrefStore::open(file);
    const std::vector<Log::Line> lines = Log::linesSince(mark);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Error);
    EXPECT_THAT(lines[0].text, HasSubstr(file.string()));
    EXPECT_THAT(lines[0].text, HasSubstr("will not be saved"));

    EXPECT_TRUE(memoryOnly->file().empty());
    memoryOnly->setInt("laps", 3);
    memoryOnly->setString("name", "ace");
    memoryOnly->deleteKey("name");
    memoryOnly->flush();
    EXPECT_EQ(memoryOnly->getInt("laps"), 3);
    EXPECT_FALSE(memoryOnly->hasKey("name"));
    EXPECT_FALSE(memoryOnly->writeFailing());
}

TEST_F(PrefsFixture, IgnoresRowsItCannotReadAndAcceptsHandEditedFloats) {
    store().setInt("good", 5);
    close();
    {
        RawDb raw(path());
        raw.exec("INSERT INTO prefs VALUES('from.newer.build', 7, x'00'), ('int.as.text', 0, 'five'),"
                 "('int.too.big', 0, 1099511627776), ('hand.edited', 1, 0.75)");
    }
    const std::uint64_t mark = Log::mark();
    reopen();
    EXPECT_THAT(keysOf(store()), ElementsAre("good", "hand.edited"));
    EXPECT_EQ(store().getFloat("hand.edited"), 0.75f);
    EXPECT_EQ(linesContaining(mark, "ignored 3 entries"), 1u);
}

class EnvVar {
public:
    EnvVar(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~EnvVar() {
        if (m_old) {
            setenv(m_name.c_str(), m_old->c_str(), 1);
        } else {
            unsetenv(m_name.c_str());
        }
    }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

TEST(PrefStoreDefaultPath, FollowsXdgDataHomeOnlyWhenAbsolute) {
    const char* fromHome = "/home/racer/.local/share/dunestrike/prefs.sqlite";
    const struct {
        const char* xdgDataHome;
        const char* expected;
    } rows[] = {
        {"/data/xdg", "/data/xdg/dunestrike/prefs.sqlite"},
        {nullptr, fromHome},
        {"", fromHome},
        {"relative/share", fromHome},
    };
    const EnvVar home("HOME", "/home/racer");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.xdgDataHome != nullptr ? row.xdgDataHome : "(unset)");
        const EnvVar xdg("XDG_DATA_HOME", row.xdgDataHome);
        EXPECT_EQ(PrefStore::defaultPath(), fs::path(row.expected));
    }
}

TEST(PrefStoreInstall, EachEngineReadsTheStoreInstalledForIt) {
    Engine first;
    Engine second;
    auto firstStore = PrefStore::inMemory();
    auto secondStore = PrefStore::inMemory();
    installPrefs(first, firstStore.get());
    installPrefs(second, secondStore.get());
    prefs(first).setInt("laps", 3);
    EXPECT_EQ(firstStore->getInt("laps"), 3);
    EXPECT_FALSE(secondStore->hasKey("laps"));
    EXPECT_EQ(&prefs(second), secondStore.get());

    installPrefs(second, nullptr);
    EXPECT_EQ(&prefs(first), firstStore.get());  // the other engine keeps its own
#if defined(DS_ENABLE_ASSERTS)
    EXPECT_DEATH(prefs(second), "installPrefs");
#else
    EXPECT_FALSE(prefs(second).hasKey("laps"));
#endif
}

}  // namespace
}  // namespace ds
