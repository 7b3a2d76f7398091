// PrefStore's file: opening it for writing, the checks a file must pass first, moving a damaged
// one aside, and reading a file that cannot be written.

#include "platform/prefs/PrefStore.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>
#include <utility>

#include <pwd.h>
#include <unistd.h>

#include <fmt/format.h>
#include <sqlite3.h>

#include "platform/core/Log.h"
#include "platform/core/Result.h"
#include "platform/prefs/PrefColumns.h"
#include "platform/prefs/StoreLock.h"

namespace fs = std::filesystem;

namespace ds {

using detail::kKindFloat;
using detail::kKindInt;
using detail::kKindText;

#if defined(__EMSCRIPTEN__)
constexpr bool kRollbackJournalBuild = true;
#else
constexpr bool kRollbackJournalBuild = false;
#endif

namespace {

// Long enough to ride out another process's short commit, short enough not to stall a frame badly
// when a second copy of the game holds the file.
constexpr int kBusyTimeoutMs = 100;

constexpr const char* kCreateTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID";

constexpr const char* kNotSaved = "progress will not be saved this session";

// Only SQLite's own verdicts. "Cannot open" is never one: a folder where the file or its log should
// be, or a file this process may not read, holds nothing damaged and must stay where it is.
bool isDamageCode(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// A file name as an SQLite URI ("file:" and the path, every byte outside the plain set escaped), so
// that '?', '#' and '%' in a folder name stay part of the path.
std::string uriOf(const fs::path& file) {
    std::string uri = "file:";
    for (const char byte : file.string()) {
        const auto c = static_cast<unsigned char>(byte);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                           c == '-' || c == '_' || c == '.' || c == '~';
        uri += plain ? std::string(1, byte) : fmt::format("%{:02X}", c);
    }
    return uri;
}

std::string lowercase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string columnText(sqlite3_stmt* statement, int column) {
    const auto* text = sqlite3_column_text(statement, column);
    const int bytes = sqlite3_column_bytes(statement, column);
    if (text == nullptr || bytes <= 0) return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes));
}

// SQLite's check reports "*** in database main ***" and then one problem per line; a log line
// should stay one line.
std::string oneLine(std::string_view report) {
    constexpr std::string_view kBanner = "*** in database main ***";
    if (report.substr(0, kBanner.size()) == kBanner) report.remove_prefix(kBanner.size());
    std::string out;
    for (const char c : report) {
        if (c == '\n') {
            if (!out.empty()) out += "; ";
        } else {
            out += c;
        }
    }
    return out;
}

// Reads columns 1 (kind) and 2 (value) of a `SELECT key, kind, value` row; empty when the pair is
// not one this build writes or accepts.
std::optional<std::variant<std::int32_t, float, std::string>> decodeValue(sqlite3_stmt* row) {
    const sqlite3_int64 kind = sqlite3_column_int64(row, 1);
    const int type = sqlite3_column_type(row, 2);
    const sqlite3_int64 number = sqlite3_column_int64(row, 2);
    if (kind == kKindInt && type == SQLITE_INTEGER && number >= std::numeric_limits<std::int32_t>::min() &&
        number <= std::numeric_limits<std::int32_t>::max()) {
        return static_cast<std::int32_t>(number);
    }
    if (kind == kKindFloat && type == SQLITE_INTEGER && number >= 0 &&
        number <= std::numeric_limits<std::uint32_t>::max()) {
        return std::bit_cast<float>(static_cast<std::uint32_t>(number));
    }
    if (kind == kKindFloat && type == SQLITE_FLOAT) return static_cast<float>(sqlite3_column_double(row, 2));
    if (kind == kKindText && type == SQLITE_TEXT) return columnText(row, 2);
    if (kind == kKindText && type == SQLITE_BLOB) {
        const void* bytes = sqlite3_column_blob(row, 2);
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(row, 2));
        return bytes != nullptr ? std::string(static_cast<const char*>(bytes), size) : std::string();
    }
    return std::nullopt;
}

// Steps a `SELECT key, kind, value` statement to its end into `values`; the last step's code.
int readRows(sqlite3_stmt* query, const fs::path& file,
             std::map<std::string, std::variant<std::int32_t, float, std::string>, std::less<>>& values) {
    std::size_t skipped = 0;
    std::string firstSkipped;
    int rc = SQLITE_DONE;
    while ((rc = sqlite3_step(query)) == SQLITE_ROW) {
        std::string key = columnText(query, 0);
        auto value = decodeValue(query);
        if (value) {
            values.insert_or_assign(std::move(key), std::move(*value));
        } else if (skipped++ == 0) {
            firstSkipped = std::move(key);
        }
    }
    if (rc == SQLITE_DONE && skipped > 0) {
        // Likely written by a newer build; left in the file so that build still finds them.
        Log::warning("prefs: {}: ignored {} entries of unknown kind or value (first: '{}')", file.string(), skipped,
                     firstSkipped);
    }
    return rc;
}

// SQLite's "unable to open database file" says nothing of why; the system's error does.
std::string openError(sqlite3* db, int rc) {
    if (db == nullptr) return sqlite3_errstr(rc);
    const int error = sqlite3_system_errno(db);
    return error != 0 ? fmt::format("{}: {}", sqlite3_errmsg(db), std::strerror(error)) : std::string(sqlite3_errmsg(db));
}

std::string timestampNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

bool pathExists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// SQLite's companions travel with the damaged file: a stale log left beside the fresh store would be
// replayed into it.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

Result<fs::path> moveAside(const fs::path& file) {
    const std::string base = file.string() + ".damaged-" + timestampNow();
    std::string target = base;
    for (int counter = 2; pathExists(target); ++counter) target = base + "-" + std::to_string(counter);

    std::error_code ec;
    fs::rename(file, target, ec);
    if (ec) return Error{"cannot rename it to " + target + ": " + ec.message()};
    for (const char* suffix : kCompanionSuffixes) {
        const fs::path companion = file.string() + suffix;
        if (!pathExists(companion)) continue;
        fs::rename(companion, target + suffix, ec);
        if (ec) fs::remove(companion, ec);
        if (ec) return Error{"cannot move or remove " + companion.string() + ": " + ec.message()};
    }
    return fs::path(target);
}

fs::path homeDirectory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && fs::path(home).is_absolute()) return home;
    // Services and some sandboxes run without HOME; the password database still knows it.
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && fs::path(found->pw_dir).is_absolute()) {
        return found->pw_dir;
    }
    std::error_code ec;
    fs::path here = fs::current_path(ec);
    Log::warning("prefs: no home directory (HOME unset and no password entry); keeping preferences under {}",
                 here.string());
    return here;
}

}  // namespace

std::unique_ptr<PrefStore> PrefStore::inMemory() { return std::unique_ptr<PrefStore>(new PrefStore()); }

std::unique_ptr<PrefStore> PrefStore::open(const fs::path& file, Access access) {
    std::unique_ptr<PrefStore> store(new PrefStore());
    const std::string name = file.string();

    if (access == Access::ReadOnly) {
        store->m_notSavedReason = fmt::format("{} was opened for reading only", name);
        std::string why;
        if (pathExists(file) && !store->readOnly(file, why)) {
            Log::error("prefs: cannot read {} ({}); left it as it is", name, why);
        }
        return store;
    }

    // Whatever stops writing, the file stays as it is and what it holds is still shown.
    const auto cannotSave = [&](const std::string& reason) {
        store->m_notSavedReason = fmt::format("{}: {}", name, reason);
        std::string why;
        const bool read = pathExists(file) && store->readOnly(file, why);
        Log::error("prefs: cannot open {} for writing ({}){}; {}", name, reason,
                   read                ? fmt::format(", left it as it is and read {} entries", store->m_values.size())
                   : pathExists(file) ? fmt::format(", left it as it is (unreadable: {})", why)
                                       : std::string(),
                   kNotSaved);
        return std::move(store);
    };

    if (const fs::path parent = file.parent_path(); !parent.empty()) {
        std::error_code ec;
        fs::create_directories(parent, ec);
        if (ec) return cannotSave(fmt::format("cannot create the folder {}: {}", parent.string(), ec.message()));
    }

    StoreLock::Refusal refusal;
    store->m_lock = StoreLock::acquire(file, &refusal);
    if (!store->m_lock) {
        // Without the lock a second writer cannot be ruled out: writing could lose its progress.
        return cannotSave(refusal.message);
    }

    Attach first = store->attach(file);
    if (first.outcome == Outcome::Ready) return store;
    if (first.outcome == Outcome::Unavailable) return cannotSave(first.reason);

    Result<fs::path> moved = moveAside(file);
    if (!moved.ok()) {
        return cannotSave(fmt::format("damaged ({}) and could not be moved aside ({})", first.reason,
                                      moved.error().message));
    }
    Log::warning("prefs: {} is damaged ({}); moved it to {} and started a fresh store", name, first.reason,
                 moved.value().string());

    Attach fresh = store->attach(file);
    if (fresh.outcome != Outcome::Ready) return cannotSave("cannot create a fresh store: " + fresh.reason);
    return store;
}

bool PrefStore::readOnly(const fs::path& file, std::string& why) {
    // First as any reader would, log included; then the main file alone, ignoring locks and log, for
    // a file whose log cannot be opened or that another program holds exclusively.
    for (const char* parameters : {"?mode=ro", "?immutable=1"}) {
        sqlite3* raw = nullptr;
        const std::string uri = uriOf(file) + parameters;
        int rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        Db db(raw);
        if (rc != SQLITE_OK) {
            why = openError(db.get(), rc);
            continue;
        }
        sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
        sqlite3_stmt* statement = nullptr;
        rc = sqlite3_prepare_v2(db.get(), "SELECT key, kind, value FROM prefs", -1, &statement, nullptr);
        Statement query(statement);
        std::map<std::string, Value, std::less<>> values;
        if (rc == SQLITE_OK) rc = readRows(query.get(), file, values);
        if (rc != SQLITE_DONE) {
            why = sqlite3_errmsg(db.get());
            continue;
        }
        m_values = std::move(values);
        m_file = file;
        return true;
    }
    return false;
}

PrefStore::Attach PrefStore::attach(const fs::path& file) {
    Db db;
    // Declared after `db`, so any early return finalizes them before the connection closes.
    Statement upsert, remove, removeAll, begin, commit, rollback, query;

    const auto failure = [&](int rc, std::string reason) {
        return Attach{isDamageCode(rc) ? Outcome::Damaged : Outcome::Unavailable, std::move(reason)};
    };
    const auto lastError = [&] { return std::string(sqlite3_errmsg(db.get())); };
    const auto prepare = [&](Statement& out, const char* sql) {
        sqlite3_stmt* raw = nullptr;
        const int rc = sqlite3_prepare_v3(db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        out.reset(raw);
        return rc;
    };

    sqlite3* rawDb = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &rawDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    db.reset(rawDb);
    if (rc != SQLITE_OK) return failure(rc, openError(db.get(), rc));
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    // Until the file proves healthy, closing must not fold its log into it: a damaged file is kept
    // exactly as found, log included, for whoever looks into it later.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // Opening reads nothing; garbage and broken pages only show up here, at the first real statement.
    if ((rc = prepare(query, "PRAGMA quick_check(1)")) != SQLITE_OK) return failure(rc, lastError());
    rc = sqlite3_step(query.get());
    if (rc != SQLITE_ROW) return failure(rc, lastError());
    if (const std::string verdict = columnText(query.get(), 0); verdict != "ok") {
        return Attach{Outcome::Damaged, "integrity check failed: " + oneLine(verdict)};
    }

    // Only our own layout is accepted: rows written through another layout would not read back.
    if ((rc = prepare(query, "PRAGMA table_info(prefs)")) != SQLITE_OK) return failure(rc, lastError());
    std::string layout;
    bool layoutOk = true;
    int columns = 0;
    while ((rc = sqlite3_step(query.get())) == SQLITE_ROW) {
        const std::string column = columnText(query.get(), 1);
        const std::string type = lowercase(columnText(query.get(), 2));
        const bool primaryKey = sqlite3_column_int(query.get(), 5) != 0;
        if (!layout.empty()) layout += ", ";
        layout += column + (type.empty() ? "" : " " + type) + (primaryKey ? " primary key" : "");
        const bool expected = (columns == 0 && column == "key" && type == "text" && primaryKey) ||
                              (columns == 1 && column == "kind" && type == "integer" && !primaryKey) ||
                              (columns == 2 && column == "value" && !primaryKey &&
                               (type.empty() || type == "blob" || type == "any"));
        layoutOk = layoutOk && expected;
        ++columns;
    }
    if (rc != SQLITE_DONE) return failure(rc, lastError());
    const bool hasTable = columns > 0;
    if (hasTable && (!layoutOk || columns != 3)) {
        // Healthy to SQLite, just not ours: another program's file is never moved.
        return Attach{Outcome::Unavailable, "unexpected table layout prefs(" + layout + ")"};
    }
    if (!hasTable) {
        if ((rc = prepare(query, "SELECT count(*) FROM sqlite_schema")) != SQLITE_OK) return failure(rc, lastError());
        if ((rc = sqlite3_step(query.get())) != SQLITE_ROW) return failure(rc, lastError());
        if (sqlite3_column_int(query.get(), 0) != 0) {
            return Attach{Outcome::Unavailable, "no prefs table; the file holds some other database"};
        }
    }

    // A file this process may read but not write is opened for reading without a word: said now,
    // not at the first save, so the session is read-only from its start.
    if (sqlite3_db_readonly(db.get(), "main") == 1) {
        return Attach{Outcome::Unavailable, "the file may be read but not written"};
    }

    // Switched only now, so a file that turned out damaged was never converted.
    if ((rc = prepare(query, "PRAGMA journal_mode=WAL")) != SQLITE_OK) return failure(rc, lastError());
    if ((rc = sqlite3_step(query.get())) != SQLITE_ROW) return failure(rc, lastError());
    // The browser build has no write-ahead log (its files share no memory): the journal is expected there.
    if (const std::string mode = lowercase(columnText(query.get(), 0)); mode != "wal" && !kRollbackJournalBuild) {
        Log::warning("prefs: {} stays in journal mode '{}' (write-ahead log refused); writes will be slower",
                     file.string(), mode);
    }
    query.reset();
    // NORMAL in WAL mode: a commit survives a crash or kill; flush() covers power loss.
    if ((rc = sqlite3_exec(db.get(), "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr)) != SQLITE_OK) {
        return failure(rc, lastError());
    }
    if (!hasTable && (rc = sqlite3_exec(db.get(), kCreateTable, nullptr, nullptr, nullptr)) != SQLITE_OK) {
        return failure(rc, lastError());
    }

    const std::pair<Statement*, const char*> statements[] = {
        {&upsert, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)"},
        {&remove, "DELETE FROM prefs WHERE key = ?1"},
        {&removeAll, "DELETE FROM prefs"},
        {&begin, "BEGIN IMMEDIATE"},
        {&commit, "COMMIT"},
        {&rollback, "ROLLBACK"},
    };
    for (const auto& [statement, sql] : statements) {
        if ((rc = prepare(*statement, sql)) != SQLITE_OK) return failure(rc, lastError());
    }

    std::map<std::string, Value, std::less<>> values;
    if ((rc = prepare(query, "SELECT key, kind, value FROM prefs")) != SQLITE_OK) return failure(rc, lastError());
    if ((rc = readRows(query.get(), file, values)) != SQLITE_DONE) return failure(rc, lastError());

    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    m_db = std::move(db);
    m_upsert = std::move(upsert);
    m_delete = std::move(remove);
    m_deleteAll = std::move(removeAll);
    m_begin = std::move(begin);
    m_commit = std::move(commit);
    m_rollback = std::move(rollback);
    m_values = std::move(values);
    m_file = file;
    return Attach{};
}

fs::path PrefStore::defaultPath() {
    fs::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && fs::path(xdg).is_absolute()) {
        base = xdg;
    } else {
        base = homeDirectory() / ".local" / "share";
    }
    return base / "dunestrike" / "prefs.sqlite";
}

}  // namespace ds
