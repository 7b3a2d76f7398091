#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// SQLite stays out of every header the game includes.
struct sqlite3;
struct sqlite3_stmt;

namespace ds {

class Engine;

class StoreLock;

/// The kind a preference was written with. Reading a key as another kind gives the caller's default.
enum class PrefKind { Int, Float, Text };

/// One stored preference, as listed by `PrefStore::entries()`; `value` holds the alternative that
/// matches `kind` (the alternatives are in `PrefKind` order).
struct PrefEntry {
    std::string key;
    PrefKind kind = PrefKind::Int;
    std::variant<std::int32_t, float, std::string> value;
};

namespace detail {
struct SqliteCloser {
    void operator()(sqlite3* db) const;
};
struct SqliteFinalizer {
    void operator()(sqlite3_stmt* statement) const;
};
}  // namespace detail

/// The player's preferences: one flat map from text keys to int, float or text values, kept in an
/// SQLite file. Reads are served from memory; every write is committed before it returns, so a crash
/// or kill loses nothing written; `flush()` also makes the file durable against power loss.
///
/// The store never gives up on the game, and never gives up the player's file: a file SQLite calls
/// damaged is moved aside and a fresh one started; a file that cannot be opened for writing for any
/// other reason (a folder in its place or in its log's, a lock held elsewhere, a full disk) stays as
/// it is and is read read-only, and the session's changes then live in memory only
/// (`notSavedReason()` says why, for the player); a write that cannot be committed stays in memory
/// and is committed along with the next write that can be.
///
/// Main thread only. Owned by the app (or a test); the game reaches it through `ds::prefs(engine())`.
///
/// File layout: table `prefs(key TEXT PRIMARY KEY, kind INTEGER, value)`. `kind` is 0 (int, value an
/// INTEGER), 1 (float, value the IEEE-754 bit pattern as an unsigned 32-bit INTEGER, so -0, denormals
/// and NaN payloads come back bit for bit, which REAL storage does not promise: SQLite stores NaN as
/// NULL) or 2 (text, value TEXT holding the bytes as given). A hand-edited REAL value for a float key
/// is accepted and rounded to float.
class PrefStore {
public:
    enum class Access {
        /// Takes the store's lock (see StoreLock) and opens the file for writing.
        ReadWrite,
        /// Reads the entries and lets the file go: no lock, no file created, nothing moved aside.
        ReadOnly,
    };

    /// Opens or creates the store file, creating parent directories, and takes its lock. A file
    /// SQLite itself calls damaged (not a database, malformed, failed integrity check) is renamed to
    /// `<name>.damaged-<YYYYMMDD-HHMMSS>` (local time; `-2`, `-3`... appended if that name is
    /// taken), one warning names both paths, and a fresh store starts. Any other failure (the lock
    /// held by another copy, a folder that cannot be made, a folder where the file or its log should
    /// be, a full disk, another program's database) leaves the file untouched: what can be read is
    /// read, one error says progress will not be saved, and `notSavedReason()` tells why. Never
    /// returns null.
    static std::unique_ptr<PrefStore> open(const std::filesystem::path& file, Access access = Access::ReadWrite);
    /// A store with no file behind it, for tests and tools.
    static std::unique_ptr<PrefStore> inMemory();
    /// `$XDG_DATA_HOME/dunestrike/prefs.sqlite`, or `$HOME/.local/share/dunestrike/prefs.sqlite` when
    /// XDG_DATA_HOME is unset, empty or relative (the XDG rule).
    static std::filesystem::path defaultPath();

    /// Flushes, then closes the file.
    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    /// The stored value, or `defaultValue` when the key is absent or holds another kind.
    std::int32_t getInt(std::string_view key, std::int32_t defaultValue = 0) const;
    float getFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string getString(std::string_view key, std::string_view defaultValue = "") const;
    bool hasKey(std::string_view key) const;
    std::optional<PrefKind> kindOf(std::string_view key) const;

    /// Replaces the entry (value and kind) and commits it, together with any writes still pending
    /// from a failed commit. Keys and text are stored byte for byte (embedded NULs included).
    void setInt(std::string_view key, std::int32_t value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);
    void deleteKey(std::string_view key);
    void deleteAll();

    /// Commits anything pending, moves the write-ahead log into the file (checkpoint, truncating the
    /// log) and syncs file and folder to the disk. Costs milliseconds: call it on pause or quit, not
    /// per frame.
    void flush();

    /// Every entry, sorted by key in byte order.
    std::vector<PrefEntry> entries() const;
    /// The file behind the store; empty for in-memory and memory-only stores.
    const std::filesystem::path& file() const;
    /// True while the last write could not be committed (its changes are kept in memory and retried
    /// by the next write).
    bool writeFailing() const;
    /// Why writes of this session cannot reach the file (they stay in memory), in words for the
    /// player; empty while they can. Set when opening for writing failed, or always for ReadOnly.
    const std::string& notSavedReason() const { return m_notSavedReason; }
    /// True when something written this session is not in the file: writes to a store that cannot
    /// save, or writes still pending after a failed commit. A command asked to save checks it last.
    bool changesNotSaved() const;
    /// SQLite's words for the last failed write.
    const std::string& lastWriteError() const { return m_lastError; }
    /// Called after each write that reached the file (the browser copies the file to its
    /// storage then); one listener, empty to remove it.
    void setCommitListener(std::function<void()> listener) { m_onCommit = std::move(listener); }

private:
    using Value = std::variant<std::int32_t, float, std::string>;
    using Db = std::unique_ptr<sqlite3, detail::SqliteCloser>;
    using Statement = std::unique_ptr<sqlite3_stmt, detail::SqliteFinalizer>;

    enum class Outcome { Ready, Damaged, Unavailable };
    struct Attach {
        Outcome outcome = Outcome::Ready;
        std::string reason;
    };

    PrefStore() = default;

    Attach attach(const std::filesystem::path& file);
    /// Reads the entries without writing anything, then closes the file; false when nothing could
    /// be read (the reason in `why`).
    bool readOnly(const std::filesystem::path& file, std::string& why);
    void write(std::string_view key, Value value);
    void commitPending();
    bool hasPending() const { return m_pendingDeleteAll || !m_dirtyKeys.empty(); }
    int writeKey(const std::string& key);
    int run(sqlite3_stmt* statement);

    // Statements are declared after the connection so they are finalized before it closes.
    Db m_db;
    Statement m_upsert;
    Statement m_delete;
    Statement m_deleteAll;
    Statement m_begin;
    Statement m_commit;
    Statement m_rollback;

    std::filesystem::path m_file;
    std::map<std::string, Value, std::less<>> m_values;
    // Changes memory holds and the file may not: keys to rewrite or delete, and a whole-table delete.
    std::set<std::string, std::less<>> m_dirtyKeys;
    bool m_pendingDeleteAll = false;
    bool m_writeFailing = false;
    bool m_unsavedWrites = false;
    bool m_checkpointFailing = false;  // a write happened while the store could not save
    std::string m_notSavedReason;
    std::string m_lastError;
    std::shared_ptr<StoreLock> m_lock;
    std::function<void()> m_onCommit;
};

/// The store of the game `engine` runs (installed by the app or a test fixture). Asserts when none
/// is installed; in Release builds it then logs once and gives that engine a memory-only store.
PrefStore& prefs(Engine& engine);
/// Installs the store `prefs(engine)` returns; the caller keeps ownership, and keeps the store
/// alive while it is installed (or the engine lives). nullptr uninstalls.
void installPrefs(Engine& engine, PrefStore* store);

}  // namespace ds
