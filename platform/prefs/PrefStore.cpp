/*
 * Keeps the preference map in memory and mirrors it into SQLite. Getters read the map alone, while
 * a changing call updates the map first, records what the file now lacks in the dirty keys or the
 * delete-all flag, and then tries to commit. Those records are cleared only after a successful
 * commit, so a failed one is retried by the next write or flush. Without a connection nothing is
 * recorded as pending, and the map is all there is. Flushing goes further than committing: it
 * checkpoints the log and syncs the file and its folder.
 */
#include "platform/prefs/PrefStore.h"

#include <bit>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include <sqlite3.h>

#include "platform/core/Assert.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefColumns.h"

namespace fs = std::filesystem;

namespace ds {

using detail::kKindFloat;
using detail::kKindInt;
using detail::kKindText;

void detail::SqliteCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }
void detail::SqliteFinalizer::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

namespace {

// Relies on PrefKind listing its kinds in the order of the variant's alternatives: index 1 is
// float and becomes PrefKind::Float. Reordering either one alone would mislabel every entry.
PrefKind kindOfValue(std::size_t variantIndex) { return static_cast<PrefKind>(variantIndex); }

// Maps through the named column constants instead of casting, so the numbers on disk do not depend
// on the order of the enum.
int kindColumn(PrefKind kind) {
    switch (kind) {
    case PrefKind::Int: return kKindInt;
    case PrefKind::Float: return kKindFloat;
    case PrefKind::Text: return kKindText;
    }
    return kKindInt;
}

// Floats compare by bits so that writing -0 over 0, or one NaN over another, is a real change.
bool sameBits(const std::variant<std::int32_t, float, std::string>& a,
              const std::variant<std::int32_t, float, std::string>& b) {
    // A change of kind counts as a change even when the numbers agree: int 1 and float 1.0 differ.
    if (a.index() != b.index()) return false;
    if (const float* fa = std::get_if<float>(&a)) {
        return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    }
    // Floats have returned above, so this compares only ints or strings.
    return a == b;
}

// Best effort: the results of fsync and close are not checked. A folder needs O_DIRECTORY, and a
// read-only descriptor is enough to sync either.
void syncPath(const fs::path& path, bool directory) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (directory ? O_DIRECTORY : 0));
    if (fd < 0) return;  // Nothing to sync: SQLite already synced what it wrote.
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

PrefStore::~PrefStore() {
    // Flushing is the last chance to commit, so what is still pending afterwards is lost with the
    // map.
    flush();
    if (hasPending()) {
        Log::error("prefs: closing {} with changes that could not be saved ({})", m_file.string(), m_lastError);
    }
}

std::int32_t PrefStore::getInt(std::string_view key, std::int32_t defaultValue) const {
    const auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    // get_if gives null when the key holds another kind, which is how a mismatch falls back to the
    // default without converting anything.
    const auto* value = std::get_if<std::int32_t>(&it->second);
    return value != nullptr ? *value : defaultValue;
}

float PrefStore::getFloat(std::string_view key, float defaultValue) const {
    const auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    const auto* value = std::get_if<float>(&it->second);
    return value != nullptr ? *value : defaultValue;
}

std::string PrefStore::getString(std::string_view key, std::string_view defaultValue) const {
    const auto it = m_values.find(key);
    if (it == m_values.end()) return std::string(defaultValue);
    const auto* value = std::get_if<std::string>(&it->second);
    return value != nullptr ? *value : std::string(defaultValue);
}

bool PrefStore::hasKey(std::string_view key) const { return m_values.find(key) != m_values.end(); }

std::optional<PrefKind> PrefStore::kindOf(std::string_view key) const {
    const auto it = m_values.find(key);
    if (it == m_values.end()) return std::nullopt;
    return kindOfValue(it->second.index());
}

void PrefStore::setInt(std::string_view key, std::int32_t value) { write(key, Value(value)); }
void PrefStore::setFloat(std::string_view key, float value) { write(key, Value(value)); }
void PrefStore::setString(std::string_view key, std::string_view value) {
    write(key, Value(std::in_place_type<std::string>, value));
}

// The map changes before the commit is tried, so getters see the new value even if saving fails.
// Rewriting an equal value while something is pending goes through on purpose, since it triggers
// the retry.
void PrefStore::write(std::string_view key, Value value) {
    auto it = m_values.find(key);
    // Menus re-save unchanged settings constantly; skip the disk unless something is owed to it.
    if (it != m_values.end() && sameBits(it->second, value) && !hasPending()) return;
    if (it == m_values.end()) {
        it = m_values.emplace(std::string(key), std::move(value)).first;
    } else {
        it->second = std::move(value);
    }
    if (!m_db) {
        // Only a store that was meant to have a file carries a reason. A plain in-memory store has
        // none, so its writes never count as unsaved.
        m_unsavedWrites = m_unsavedWrites || !m_notSavedReason.empty();
        return;
    }
    m_dirtyKeys.insert(it->first);
    commitPending();
}

void PrefStore::deleteKey(std::string_view key) {
    if (const auto it = m_values.find(key); it != m_values.end()) m_values.erase(it);
    if (!m_db) {
        m_unsavedWrites = m_unsavedWrites || !m_notSavedReason.empty();
        return;
    }
    // Deleted even when memory has no such key: the file may hold a row we ignored on load.
    m_dirtyKeys.emplace(key);
    commitPending();
}

void PrefStore::deleteAll() {
    m_values.clear();
    if (!m_db) {
        m_unsavedWrites = m_unsavedWrites || !m_notSavedReason.empty();
        return;
    }
    // The whole-table delete covers every earlier change, so the old dirty keys can go. Keys
    // written later join the emptied set and are applied after the delete.
    m_dirtyKeys.clear();
    m_pendingDeleteAll = true;
    commitPending();
}

// Returns the step's own code and copies the error text first, before further calls on the
// connection can replace it. Reset makes the statement reusable, and clearing the bindings drops
// pointers into the caller's strings.
int PrefStore::run(sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) m_lastError = sqlite3_errmsg(m_db.get());
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return rc;
}

// The map decides at write time: a dirty key missing from it is deleted, any other is upserted. A
// key set and then deleted while pending therefore needs just one delete. SQLITE_STATIC makes no
// copy, which holds because key and text outlive the run() call that clears them.
int PrefStore::writeKey(const std::string& key) {
    const auto it = m_values.find(key);
    if (it == m_values.end()) {
        sqlite3_bind_text64(m_delete.get(), 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        return run(m_delete.get());
    }
    sqlite3_stmt* upsert = m_upsert.get();
    sqlite3_bind_text64(upsert, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_bind_int(upsert, 2, kindColumn(kindOfValue(it->second.index())));
    if (const auto* number = std::get_if<std::int32_t>(&it->second)) {
        sqlite3_bind_int(upsert, 3, *number);
    } else if (const auto* real = std::get_if<float>(&it->second)) {
        // Goes through unsigned 32 bits into 64, so the number is never negative: -0.0f has the
        // bits 0x80000000 and is stored as 2147483648. Loading rejects integers outside the
        // unsigned 32-bit range for this kind.
        sqlite3_bind_int64(upsert, 3, static_cast<sqlite3_int64>(std::bit_cast<std::uint32_t>(*real)));
    } else {
        const std::string& text = std::get<std::string>(it->second);
        sqlite3_bind_text64(upsert, 3, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    return run(upsert);
}

void PrefStore::commitPending() {
    if (!m_db || !hasPending()) return;
    int rc = SQLITE_DONE;
    if (!m_pendingDeleteAll && m_dirtyKeys.size() == 1) {
        // The usual case: one statement, committed by autocommit.
        rc = writeKey(*m_dirtyKeys.begin());
    } else {
        rc = run(m_begin.get());
        // Must come before the keys, or it would erase the rows they write.
        if (rc == SQLITE_DONE && m_pendingDeleteAll) rc = run(m_deleteAll.get());
        for (auto it = m_dirtyKeys.begin(); rc == SQLITE_DONE && it != m_dirtyKeys.end(); ++it) rc = writeKey(*it);
        if (rc == SQLITE_DONE) rc = run(m_commit.get());
        // A failed COMMIT leaves the transaction open; end it so the next attempt starts clean.
        if (rc != SQLITE_DONE && sqlite3_get_autocommit(m_db.get()) == 0) {
            // run() overwrites m_lastError if the rollback fails too, and the message should name
            // the first cause.
            const std::string reason = m_lastError;
            run(m_rollback.get());
            m_lastError = reason;
        }
    }

    // None of these statements returns rows, so success is SQLITE_DONE alone. Any other code, a
    // busy file included, leaves the pending set whole for the next attempt.
    if (rc != SQLITE_DONE) {
        if (!m_writeFailing) {
            Log::error("prefs: cannot save to {} ({}); keeping changes in memory and retrying on the next write",
                       m_file.string(), m_lastError);
        }
        m_writeFailing = true;
        return;
    }
    if (m_writeFailing) {
        Log::info("prefs: saving to {} works again; pending changes written", m_file.string());
    }
    m_writeFailing = false;
    // Cleared before the listener runs, so it sees a store with nothing pending.
    m_dirtyKeys.clear();
    m_pendingDeleteAll = false;
    if (m_onCommit) m_onCommit();
}

void PrefStore::flush() {
    if (!m_db) return;
    commitPending();
    // Runs after the commit so that the newest changes are in the log being moved, and before the
    // syncs so that they cover the updated file.
    const int rc = sqlite3_wal_checkpoint_v2(m_db.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK && !m_checkpointFailing) {
        // Committed data is still safe in the log; only the power-loss guarantee waits for the next flush.
        // Said once a streak: every pause flushes, and a full disk stays full.
        Log::warning("prefs: cannot checkpoint {} ({}); will retry on the next flush", m_file.string(),
                     sqlite3_errmsg(m_db.get()));
    }
    m_checkpointFailing = rc != SQLITE_OK;
    syncPath(m_file, false);
    // A freshly created file is only durable once its folder entry is.
    syncPath(m_file.parent_path().empty() ? fs::path(".") : m_file.parent_path(), true);
}

std::vector<PrefEntry> PrefStore::entries() const {
    std::vector<PrefEntry> out;
    out.reserve(m_values.size());
    // The map is ordered by key, which gives the sorted result without a separate sort.
    for (const auto& [key, value] : m_values) out.push_back(PrefEntry{key, kindOfValue(value.index()), value});
    return out;
}

const fs::path& PrefStore::file() const { return m_file; }

bool PrefStore::writeFailing() const { return m_writeFailing; }

// The flag covers a store with no connection, where nothing becomes pending; hasPending() covers a
// connected one whose commit failed.
bool PrefStore::changesNotSaved() const { return m_unsavedWrites || hasPending(); }

PrefStore& prefs(Engine& engine) {
    PrefStore* store = engine.services().find<PrefStore>();
    DS_ASSERT(store != nullptr, "no preference store installed; call ds::installPrefs() at startup");
    // Reached with a null store only where the assertion does not stop the program.
    if (store == nullptr) {
        Log::warningOnce("prefs.none-installed",
                         "prefs: no preference store installed; using a memory-only one (nothing will be saved)");
        return engine.services().own(PrefStore::inMemory());
    }
    return *store;
}

void installPrefs(Engine& engine, PrefStore* store) { engine.services().install(store); }

}  // namespace ds
