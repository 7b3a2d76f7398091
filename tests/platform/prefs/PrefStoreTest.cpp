/*
 * Checks the preference store against real SQLite files in a temporary folder. Most tests write
 * through one store, call reopen() and read through a fresh one, so the values asserted after that
 * come from disk and not from memory. Failures are staged from outside: a raw connection takes the
 * write lock, a forked writer is killed, a plain file blocks the folder, or rows are inserted by
 * hand. The last tests need no folder: they check the default path under changed environment
 * variables and which store each engine is given.
 */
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

#include "tests/platform/prefs/PrefsFixture.h"

namespace ds {
namespace {

using namespace prefstest;
namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;

static_assert(!std::is_copy_constructible_v<PrefStore> && !std::is_copy_assignable_v<PrefStore>,
              "a store owns its connection; copies would close it twice");

TEST_F(PrefsFixture, EveryKindRoundTripsBitExactAcrossReopen) {
    const std::int32_t ints[] = {0, -1, 1, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()};
    // Values that a detour through text, or a comparison with ==, could alter or hide: the sign of
    // zero, the smallest denormal, an infinity and the payload bits of a NaN.
    const float floats[] = {0.1f,
                            -0.0f,
                            3.4e38f,
                            std::numeric_limits<float>::denorm_min(),
                            -std::numeric_limits<float>::infinity(),
                            std::bit_cast<float>(0x7fc12345u)};  // NaN with a payload
    // The explicit length of 10 keeps the zero byte and what follows it; built from the bare
    // literal, the string would end after "nul". The last text checks that bytes which are not
    // valid UTF-8 come back unchanged.
    const std::string texts[] = {"", "gravel", "Dünen-Rallye 🏁 砂丘", std::string("nul\0inside", 10),
                                 "\xff\xfe not UTF-8"};
    const std::string oddKeys[] = {"", "zebra", "äther", std::string("k\0ey", 4)};

    for (std::size_t i = 0; i < std::size(ints); ++i) store().setInt(fmt::format("int.{}", i), ints[i]);
    for (std::size_t i = 0; i < std::size(floats); ++i) store().setFloat(fmt::format("float.{}", i), floats[i]);
    for (std::size_t i = 0; i < std::size(texts); ++i) store().setString(fmt::format("text.{}", i), texts[i]);
    // The value repeats its key, so a key cut at its zero byte would show up, and the value for
    // "k\0ey" carries a zero byte as well.
    for (const std::string& key : oddKeys) store().setString(key, "odd:" + key);
    ASSERT_FALSE(store().writeFailing());

    reopen();
    for (std::size_t i = 0; i < std::size(ints); ++i) EXPECT_EQ(store().getInt(fmt::format("int.{}", i)), ints[i]);
    for (std::size_t i = 0; i < std::size(floats); ++i) {
        // Compared as bit patterns because a NaN never equals itself and -0.0f equals 0.0f, so ==
        // would fail on the first and miss a lost sign on the second.
        EXPECT_EQ(bits(store().getFloat(fmt::format("float.{}", i))), bits(floats[i])) << "float." << i;
    }
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        EXPECT_EQ(store().getString(fmt::format("text.{}", i)), texts[i]) << "text." << i;
    }
    for (const std::string& key : oddKeys) EXPECT_EQ(store().getString(key), "odd:" + key);

    // Byte order: the empty key first, and a UTF-8 lead byte (0xC3 for "ä") after every ASCII letter.
    const std::vector<std::string> keys = keysOf(store());
    // 5 ints, 6 floats, 5 texts and 4 odd keys make 20, so no two keys were merged and no entry
    // was dropped.
    EXPECT_EQ(keys.size(), std::size(ints) + std::size(floats) + std::size(texts) + std::size(oddKeys));
    // std::string compares its characters as unsigned bytes, which is the same byte order the
    // store is expected to list its keys in.
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_EQ(keys.front(), "");
    EXPECT_EQ(keys[keys.size() - 2], "zebra");
    EXPECT_EQ(keys.back(), "äther");
}

TEST_F(PrefsFixture, KindsAreKeptAndMismatchedReadsGiveTheDefault) {
    store().setInt("lap.count", 7);
    store().setFloat("audio.volume", 2.5f);
    store().setString("player.name", "7");

    // Each row gives what every getter must return for one key. The reads below pass -1, -1.0f and
    // "none" as defaults, so those values in a row mean that the kind did not match or the key is
    // absent.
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
        // The text "7" is not parsed into a number: getInt on player.name gives the default -1,
        // just as getString on the int 7 gives "none".
        EXPECT_EQ(store().getString(row.key, "none"), row.asText);
    }

    // A write of another kind replaces the entry, kind included, on disk too.
    store().setString("lap.count", "seven");
    store().setInt("audio.volume", 3);
    reopen();
    EXPECT_EQ(store().kindOf("lap.count"), PrefKind::Text);
    EXPECT_EQ(store().getString("lap.count"), "seven");
    // The earlier int 7 must not show through once the key holds a text.
    EXPECT_EQ(store().getInt("lap.count", -1), -1);
    EXPECT_EQ(store().kindOf("audio.volume"), PrefKind::Int);
    EXPECT_EQ(store().getInt("audio.volume"), 3);
}

TEST_F(PrefsFixture, DeletesPersist) {
    store().setInt("a", 1);
    store().setInt("b", 2);
    store().setInt("c", 3);
    store().deleteKey("b");
    // Deleting a key that does not exist must leave the other entries alone.
    store().deleteKey("never-there");
    reopen();
    EXPECT_THAT(keysOf(store()), ElementsAre("a", "c"));

    // The write after deleteAll must survive it, so the order of the two has to hold on disk as
    // well as in memory.
    store().deleteAll();
    store().setInt("after", 4);
    reopen();
    EXPECT_THAT(keysOf(store()), ElementsAre("after"));
    EXPECT_EQ(store().getInt("after"), 4);
}

// Durability across a sudden death of the process: a child writes entries and reports each index
// through a pipe once the store has accepted it, the parent kills it, then reopens the file and
// expects every reported entry to be there.
TEST_F(PrefsFixture, EveryCommittedWriteSurvivesSigkill) {
    close();  // the child must not inherit an open connection
    constexpr std::uint32_t kReportsBeforeKill = 500;
    // Pads the index to seven digits, so 42 becomes ghost.0000042; the largest index, 999999,
    // still fits.
    const auto keyFor = [](std::uint32_t i) { return fmt::format("ghost.{:07}", i); };

    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves only by _exit or by the signal. Returning from here would run the fixture's
    // TearDown in the child too and delete the folder the parent is about to check.
    if (child == 0) {
        ::close(pipeFds[0]);
        auto writer = PrefStore::open(path());
        // Keeps writing until killed, so the kill lands in the middle of a commit sooner or later.
        for (std::uint32_t i = 0; i < 1'000'000; ++i) {
            if (i % 2 == 0) {
                writer->setInt(keyFor(i), static_cast<std::int32_t>(i));
            } else {
                // Every index is below 2^24 and a quarter is a power of two, so the product is
                // exact in a float and can be compared with == later.
                writer->setFloat(keyFor(i), static_cast<float>(i) * 0.25f);
            }
            // The index is reported only after the write is known not to have failed; that order
            // is what lets the parent treat a report as proof of a commit.
            if (writer->writeFailing()) _exit(2);
            // Four bytes are far below the size up to which POSIX keeps pipe writes whole, so the
            // kill cannot leave half an index in the pipe.
            if (::write(pipeFds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(3);
        }
        _exit(0);
    }
    ::close(pipeFds[1]);

    std::uint32_t reports = 0;
    std::uint32_t lastCommitted = 0;
    // Returns false at end of file. That end comes only when no write end is left open, which is
    // why the parent closes its own copy before reading.
    const auto readReport = [&] {
        std::uint32_t index = 0;
        if (::read(pipeFds[0], &index, sizeof index) != static_cast<ssize_t>(sizeof index)) return false;
        lastCommitted = index;
        ++reports;
        return true;
    };
    // Also ends if the child stops early, so a failing writer leads to the assertions below
    // instead of a hang.
    while (reports < kReportsBeforeKill && readReport()) {
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // Reports sent between the last read and the kill are still in the pipe; draining them raises
    // lastCommitted to the last index the child vouched for.
    while (readReport()) {
    }
    ::close(pipeFds[0]);
    // A normal exit means the writer gave up by itself: code 2 for a failed save, 3 for a failed
    // pipe write, 0 when it ran through all its writes before the kill.
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer stopped early, exit code " << WEXITSTATUS(status);
    ASSERT_GE(reports, kReportsBeforeKill);

    reopen();
    // Inclusive, since lastCommitted itself was reported. A further entry may have been committed
    // without its report getting out; nothing is claimed about that one.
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
    // Without this, an empty log after the flush would prove nothing.
    ASSERT_GT(fs::file_size(log), 0u);

    store().flush();
    // Zero bytes asks for more than a plain checkpoint, which copies the pages but leaves the log
    // at its size; the log has to be truncated.
    EXPECT_EQ(fs::file_size(log), 0u);
    // With the log empty, the main file alone must hold every entry.
    fs::create_directory(dir() / "copy");
    // Only the main file is copied, without its -wal companion, so the copy can't get any entry
    // from the log.
    fs::copy_file(path(), dir() / "copy" / "prefs.sqlite");
    auto copy = PrefStore::open(dir() / "copy" / "prefs.sqlite");
    EXPECT_EQ(copy->entries().size(), 50u);
    EXPECT_EQ(copy->getInt("k49"), 49);
}

TEST_F(PrefsFixture, FailedWritesStayInMemoryAreLoggedOnceAndRetried) {
    store().setInt("kept", 1);
    store().setInt("doomed", 2);

    // Another connection holding the write lock makes every commit fail with "database is locked".
    auto other = std::make_unique<RawDb>(path());
    // BEGIN IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first write
    // and block nobody until then.
    other->exec("BEGIN IMMEDIATE");
    const std::uint64_t mark = Log::mark();
    store().setInt("laps", 10);
    EXPECT_TRUE(store().writeFailing());
    store().setFloat("volume", 0.5f);
    store().deleteKey("doomed");
    EXPECT_EQ(store().getInt("laps"), 10);
    EXPECT_EQ(store().getFloat("volume"), 0.5f);
    // The row is still in the file at this point, so the answer has to come from memory, where the
    // delete already counts.
    EXPECT_FALSE(store().hasKey("doomed"));
    // Three changes have failed since the mark, an int, a float and a delete, but only the first
    // may log.
    EXPECT_EQ(linesContaining(mark, "prefs: cannot save to " + path().string()), 1u);
    EXPECT_TRUE(Log::containsSince(mark, "database is locked"));

    other->exec("COMMIT");
    // Same value as the pending write: it must still go to disk, taking the rest with it.
    store().setFloat("volume", 0.5f);
    EXPECT_FALSE(store().writeFailing());
    EXPECT_TRUE(Log::containsSince(mark, "works again"));
    other.reset();
    reopen();
    // "doomed" is missing here, so the pending delete reached the file together with the two
    // pending values.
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
    // This write is the retry that carries the pending delete-all with it. Had the delete-all been
    // lost, "kept", "laps" and "volume" would still be listed after the reopen; had it run last,
    // "x" would be gone.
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
    // A flush that succeeds ends the streak, so the next failure is news again and is logged,
    // which brings the count since the same mark to 2.
    store().flush();
    other = std::make_unique<RawDb>(path());
    other->exec("BEGIN IMMEDIATE");
    store().flush();
    EXPECT_EQ(linesContaining(mark, "cannot checkpoint"), 2u);
    other->exec("COMMIT");
}

TEST_F(PrefsFixture, UnwritableLocationRunsMemoryOnly) {
    close();
    // A regular file in the place of a parent folder makes creating the path fail for any user,
    // whereas missing permissions would not stop root.
    writeBytes(dir() / "blocker", "a file where a folder should be");
    const fs::path file = dir() / "blocker" / "dunestrike" / "prefs.sqlite";

    const std::uint64_t mark = Log::mark();
    auto memoryOnly = PrefStore::open(file);
    const std::vector<Log::Line> lines = Log::linesSince(mark);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Error);
    EXPECT_THAT(lines[0].text, HasSubstr(file.string()));
    EXPECT_THAT(lines[0].text, HasSubstr("will not be saved"));

    // An empty path is how a caller can tell that the store has no file behind it.
    EXPECT_TRUE(memoryOnly->file().empty());
    memoryOnly->setInt("laps", 3);
    memoryOnly->setString("name", "ace");
    memoryOnly->deleteKey("name");
    memoryOnly->flush();
    EXPECT_EQ(memoryOnly->getInt("laps"), 3);
    EXPECT_FALSE(memoryOnly->hasKey("name"));
    // Having no file does not count as failing: there is no write left to retry.
    EXPECT_FALSE(memoryOnly->writeFailing());
}

TEST_F(PrefsFixture, IgnoresRowsItCannotReadAndAcceptsHandEditedFloats) {
    store().setInt("good", 5);
    close();
    {
        RawDb raw(path());
        // The columns are key, kind and value. Kind 7 is unknown, 'five' is no integer, and
        // 1099511627776 is 2^40, too big for 32 bits: these are the three ignored entries. The
        // last row holds a plain SQL real under the float kind and is accepted.
        raw.exec("INSERT INTO prefs VALUES('from.newer.build', 7, x'00'), ('int.as.text', 0, 'five'),"
                 "('int.too.big', 0, 1099511627776), ('hand.edited', 1, 0.75)");
    }
    const std::uint64_t mark = Log::mark();
    reopen();
    EXPECT_THAT(keysOf(store()), ElementsAre("good", "hand.edited"));
    EXPECT_EQ(store().getFloat("hand.edited"), 0.75f);
    EXPECT_EQ(linesContaining(mark, "ignored 3 entries"), 1u);
}

// Sets an environment variable for the lifetime of the object, or unsets it when the value is
// null, and puts the earlier state back at the end. The environment belongs to the whole process,
// so objects for the same name must be nested.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : m_name(name) {
        // Copied before the change, because setenv and unsetenv may invalidate the pointer getenv
        // returned.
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
    // Empty when the variable was not set, which is different from being set to an empty string;
    // the destructor unsets it in the first case and restores it in the second.
    std::optional<std::string> m_old;
};

TEST(PrefStoreDefaultPath, FollowsXdgDataHomeOnlyWhenAbsolute) {
    const char* fromHome = "/home/racer/.local/share/dunestrike/prefs.sqlite";
    const struct {
        // Null means the variable is unset. An empty or relative value must be treated in the same
        // way and fall back to the path under HOME.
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
        // Made anew for each row and undone at the end of it, so no row sees the value of the one
        // before.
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

    // Installing null takes the store away from this engine only.
    installPrefs(second, nullptr);
    EXPECT_EQ(&prefs(first), firstStore.get());  // the other engine keeps its own
#if defined(DS_ENABLE_ASSERTS)
    // With asserts on, asking for the preferences of an engine without a store must die with a
    // message naming the missing call; with asserts off, the same call still returns a usable
    // store without the key.
    EXPECT_DEATH(prefs(second), "installPrefs");
#else
    EXPECT_FALSE(prefs(second).hasKey("laps"));
#endif
}

}  // namespace
}  // namespace ds
